/*
 * Splits a text of settings once, in the constructor, into a list of entries in their written
 * order; lookups search that list from the front. The getters go through Find, so of two entries
 * with the same key the first one counts. GetRest walks the whole list instead and gives back
 * repeated entries as well.
 */
#include "vrnconn/VrnKeyValueReader.h"

VrnKeyValueReader::VrnKeyValueReader(const String& text, char entrySeparator, char valueSeparator,
                                     bool ignoreCase)
    : entrySeparator_(entrySeparator), ignoreCase_(ignoreCase)
{
    const uint16_t count = text.GetTokenCount(entrySeparator);
    for (uint16_t i = 0; i < count; ++i) {
        String entry = text.GetToken(i, entrySeparator);
        String trimmed = entry;
        trimmed.EraseLeadingChars().EraseTrailingChars();
        // Doubled or final separators leave no entry behind.
        if (trimmed.IsEmpty())
            continue;
        Entry e;
        e.text = entry;
        const uint16_t sep = entry.Search(valueSeparator);
        e.bare = sep == STRING_NOTFOUND;
        e.key = e.bare ? entry : entry.Copy(0, sep);
        e.key.EraseLeadingChars().EraseTrailingChars();
        if (!e.bare)
            e.value = entry.Copy(sep + 1);
        entries_.push_back(std::move(e));
    }
}

bool VrnKeyValueReader::SameKey(const String& a, const String& b) const
{
    return ignoreCase_ ? a.EqualsIgnoreCase(b) : a.Equals(b);
}

const VrnKeyValueReader::Entry* VrnKeyValueReader::Find(const String& key) const
{
    for (const Entry& e : entries_)
        if (SameKey(e.key, key))
            return &e;
    return nullptr;
}

String VrnKeyValueReader::GetString(const String& key) const
{
    const Entry* e = Find(key);
    return e ? e->value : String();
}

bool VrnKeyValueReader::GetBool(const String& key) const
{
    const Entry* e = Find(key);
    if (!e)
        return false;
    // "hdr" alone is on, while "hdr=" has an empty value and so is off.
    if (e->bare)
        return true;
    String v = e->value;
    v.EraseLeadingChars().EraseTrailingChars();
    return v == "1" || v.EqualsIgnoreCase("true");
}

int32_t VrnKeyValueReader::GetNumber(const String& key) const
{
    return GetString(key).ToNumber();
}

bool VrnKeyValueReader::HasKey(const String& key) const
{
    return Find(key) != nullptr;
}

String VrnKeyValueReader::GetRest(const String& knownKeys) const
{
    const uint16_t known = knownKeys.GetTokenCount(entrySeparator_);
    String rest;
    for (const Entry& e : entries_) {
        bool isKnown = false;
        for (uint16_t k = 0; k < known && !isKnown; ++k) {
            String name = knownKeys.GetToken(k, entrySeparator_);
            // An empty name in the list is passed over; otherwise it would match an entry without
            // a key, such as "=5", and drop it from the rest.
            isKnown = !name.IsEmpty() && SameKey(name, e.key);
        }
        if (isKnown)
            continue;
        if (!rest.IsEmpty())
            rest += entrySeparator_;
        rest += e.text;
    }
    return rest;
}
