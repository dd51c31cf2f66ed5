// String: one shared block per text, copied when a shared block is about to
// change. The empty String holds no block at all (block_ == nullptr), so
// default construction and moves never allocate.
#include "rtools/String.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// The program has no threads, so the count is a plain integer.
struct rtools_detail::StringBlock {
    // Number of Strings pointing at this block. At 1 the owner may write in place; above that, a
    // change needs a new block.
    uint32_t refs;
    uint16_t len;
    uint16_t capacity;  // characters that fit, not counting the terminating 0
    char data[1];       // capacity + 1 bytes
};

namespace {

using Block = rtools_detail::StringBlock;

// Header and text share one malloc, so Release frees both with one call. A capacity of 5 reserves
// 6 data bytes, five characters and the terminating 0. The caller receives the single reference
// and sets len once the text is filled in.
Block* NewBlock(uint32_t capacity) {
    // Append can ask for a doubled capacity above 65535, which would wrap in the cast to uint16_t
    // below.
    if (capacity > STRING_MAXLEN) {
        capacity = STRING_MAXLEN;
    }
    void* mem = std::malloc(offsetof(Block, data) + capacity + 1);
    if (!mem) {
        return nullptr;
    }
    Block* b = static_cast<Block*>(mem);
    b->refs = 1;
    b->len = 0;
    b->capacity = static_cast<uint16_t>(capacity);
    b->data[0] = 0;
    return b;
}

// Gives up one reference and frees the block with the last one. The caller's pointer is not
// cleared, so it must be replaced or dropped right afterwards.
void Release(Block* b) {
    if (b && --b->refs == 0) {
        std::free(b);
    }
}

// The block of a text of len characters from up to two pieces; nullptr for the
// empty text or when memory is exhausted. The total is cut to STRING_MAXLEN.
Block* MakeBlock(const char* a, size_t alen, const char* b = nullptr, size_t blen = 0, size_t capacity = 0) {
    if (alen > STRING_MAXLEN) {
        alen = STRING_MAXLEN;
    }
    // The second piece bears the cut: with alen 65000 and blen 1000, blen becomes 535.
    if (alen + blen > STRING_MAXLEN) {
        blen = STRING_MAXLEN - alen;
    }
    size_t len = alen + blen;
    if (len == 0) {
        return nullptr;
    }
    // A capacity below len is ignored, so the default of 0 asks for an exact fit.
    Block* blk = NewBlock(static_cast<uint32_t>(capacity > len ? capacity : len));
    if (!blk) {
        return nullptr;
    }
    // A piece of length 0 may come with a null pointer, as when Append starts from an empty
    // String, and memcpy must not be given one.
    if (alen) {
        std::memcpy(blk->data, a, alen);
    }
    if (blen) {
        std::memcpy(blk->data + alen, b, blen);
    }
    blk->len = static_cast<uint16_t>(len);
    blk->data[len] = 0;
    return blk;
}

// Calls of the public Len() and GetStr() from inside the library would go
// through the symbol table of the shared library; these read the block directly.
inline uint16_t LenOf(const Block* b) { return b ? b->len : 0; }
// Never null, so callers can pass the result to memcmp and memchr for the empty String too.
inline const char* DataOf(const Block* b) { return b ? b->data : ""; }

// Code page 1252 capitals and small letters.
struct CaseTables {
    // Both tables must be indexed with unsigned bytes; a plain char above 0x7F can be negative.
    unsigned char upper[256];
    unsigned char lower[256];
    CaseTables() {
        // Identity comes first, so a character without a partner maps to itself.
        for (int i = 0; i < 256; ++i) {
            upper[i] = lower[i] = static_cast<unsigned char>(i);
        }
        auto pair = [this](int cap, int small) {
            upper[small] = static_cast<unsigned char>(cap);
            lower[cap] = static_cast<unsigned char>(small);
        };
        for (int c = 'A'; c <= 'Z'; ++c) {
            pair(c, c + 0x20);
        }
        // The accented letters lie 0x20 apart like A to Z: 0xC4 (Ä) pairs with 0xE4 (ä).
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) {  // the multiplication sign, paired with the division sign
                pair(c, c + 0x20);
            }
        }
        pair(0x8A, 0x9A);  // S caron
        pair(0x8C, 0x9C);  // OE ligature
        pair(0x8E, 0x9E);  // Z caron
        pair(0x9F, 0xFF);  // Y diaeresis
        // 0xDF (sharp s) has no one-character capital and stays as it is.
    }
};

const CaseTables& Cases() {
    static const CaseTables tables;
    return tables;
}

// Compares the common length first; if that is equal, the shorter text sorts first. "AB" against
// "ABC" gets r = -1 and so answers COMPARE_GREATER.
StringCompare CompareBytes(const unsigned char* a, size_t alen, const unsigned char* b, size_t blen) {
    size_t n = alen < blen ? alen : blen;
    int r = n ? std::memcmp(a, b, n) : 0;
    if (r == 0) {
        if (alen == blen) {
            return COMPARE_EQUAL;
        }
        r = alen < blen ? -1 : 1;
    }
    // r < 0: this String sorts first, so the argument sorts after it.
    return r < 0 ? COMPARE_GREATER : COMPARE_LESS;
}

// Writes no terminating 0 and returns the number of characters. Digits are produced lowest first,
// so 305 fills tmp with 5, 0, 3 and is copied out backwards. The longest result is a sign and ten
// digits, 11 characters, which fits the callers' buffers of 16.
size_t Decimal(char* out, uint32_t v, bool negative) {
    char tmp[16];
    size_t n = 0;
    // Testing v after the first digit makes 0 come out as "0" instead of nothing.
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    size_t len = 0;
    if (negative) {
        out[len++] = '-';
    }
    while (n) {
        out[len++] = tmp[--n];
    }
    return len;
}

size_t Decimal(char* out, int32_t n) {
    if (n < 0) {
        // Widened to 64 bits before negating, because -2147483648 has no positive counterpart in
        // int32_t.
        return Decimal(out, static_cast<uint32_t>(-(static_cast<int64_t>(n))), true);
    }
    return Decimal(out, static_cast<uint32_t>(n), false);
}

}  // namespace

// --- construction --------------------------------------------------------

String::String() : block_(nullptr) {}

String::String(const String& other) : block_(other.block_) {
    if (block_) {
        ++block_->refs;
    }
}

String::String(String&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }

String::String(const char* text) : block_(nullptr) {
    if (text) {
        block_ = MakeBlock(text, std::strlen(text));
    }
}

// Takes exactly len bytes, zero bytes included, whereas the constructor above stops at the first
// 0.
String::String(const char* text, uint16_t len) : block_(nullptr) {
    if (text) {
        block_ = MakeBlock(text, len);
    }
}

// The length is given explicitly, so a zero character makes a String of length 1, not the empty
// one.
String::String(char c) : block_(MakeBlock(&c, 1)) {}

String::String(int16_t n) : block_(nullptr) {
    char buf[16];
    // Decimal leaves buf without a terminating 0, so its return value has to serve as the length.
    block_ = MakeBlock(buf, Decimal(buf, static_cast<int32_t>(n)));
}

String::String(uint16_t n) : block_(nullptr) {
    char buf[16];
    block_ = MakeBlock(buf, Decimal(buf, static_cast<uint32_t>(n), false));
}

String::String(int32_t n) : block_(nullptr) {
    char buf[16];
    block_ = MakeBlock(buf, Decimal(buf, n));
}

String::String(uint32_t n) : block_(nullptr) {
    char buf[16];
    block_ = MakeBlock(buf, Decimal(buf, n, false));
}

String::~String() { Release(block_); }

String& String::operator=(const String& other) {
    // Counting up before Release keeps the block alive when both sides share it, as in
    // self-assignment.
    if (other.block_) {
        ++other.block_->refs;
    }
    Release(block_);
    block_ = other.block_;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // Without this test, moving a String onto itself would release its text and leave it empty.
    if (this != &other) {
        Release(block_);
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

String& String::operator=(const char* text) {
    // The text may lie inside this String's own block.
    Block* b = text ? MakeBlock(text, std::strlen(text)) : nullptr;
    Release(block_);
    block_ = b;
    return *this;
}

String& String::operator=(char c) {
    Block* b = MakeBlock(&c, 1);
    Release(block_);
    block_ = b;
    return *this;
}

// Leaves this String with a block of its own that holds at least capacity
// characters (clipped to STRING_MAXLEN). When memory is exhausted block_
// stays as it was; callers check block_->capacity.
void String::MakeUnique(uint16_t capacity) {
    // With capacity 0 only the sharing matters; editors that do not lengthen the text, such as
    // SetChar and ToUpper, call it that way.
    if (block_ && block_->refs == 1 && block_->capacity >= capacity) {
        return;
    }
    uint16_t len = LenOf(block_);
    Block* b = NewBlock(capacity > len ? capacity : len);
    if (!b) {
        return;
    }
    if (len) {
        std::memcpy(b->data, block_->data, len);
    }
    b->len = len;
    b->data[len] = 0;
    // Drops only this String's reference; other holders of a shared block keep the old text.
    Release(block_);
    block_ = b;
}

// --- appending -----------------------------------------------------------

String& String::Append(const char* text, uint16_t len) {
    uint16_t cur = block_ ? block_->len : 0;
    if (!text || len == 0 || cur == STRING_MAXLEN) {
        return *this;
    }
    // Clips to the room left: at cur 65530, a len of 10 becomes 5.
    if (len > STRING_MAXLEN - cur) {
        len = static_cast<uint16_t>(STRING_MAXLEN - cur);
    }
    size_t need = size_t(cur) + len;
    if (block_ && block_->refs == 1 && block_->capacity >= need) {
        // text may be part of this block; it lies before the end, so memmove is safe.
        if (len == 1) {
            block_->data[cur] = *text;
        } else {
            std::memmove(block_->data + cur, text, len);
        }
    } else {
        // A shared or absent block gets an exact fit. An unshared one doubles: with capacity and
        // length 4, appending one character needs 5 and gets 8.
        size_t cap = need;
        if (block_ && block_->refs == 1) {
            // Unshared and growing: geometric growth keeps repeated appends linear.
            size_t grown = size_t(block_->capacity) * 2;
            cap = grown > need ? grown : need;
        }
        Block* b = MakeBlock(block_ ? block_->data : nullptr, cur, text, len, cap);
        // Out of memory leaves the text as it was, without reporting it to the caller.
        if (!b) {
            return *this;
        }
        Release(block_);  // after the copy: text may point into the old block
        block_ = b;
    }
    block_->len = static_cast<uint16_t>(need);
    block_->data[need] = 0;
    return *this;
}

String& String::Append(const String& s) {
    // Nothing to join, so the assignment just shares the block of s and copies no characters.
    if (!block_) {
        return *this = s;
    }
    return Append(DataOf(s.block_), LenOf(s.block_));
}

String& String::Append(const char* text) {
    if (!text) {
        return *this;
    }
    size_t n = std::strlen(text);
    // Clipped before the cast, which would otherwise turn a length of 65536 into 0.
    return Append(text, static_cast<uint16_t>(n > STRING_MAXLEN ? STRING_MAXLEN : n));
}

String& String::Append(char c) {
    // Short path for building a text character by character. Since len is below capacity, the
    // terminating 0 lands at data[capacity] at the furthest, which NewBlock has reserved.
    if (block_ && block_->refs == 1 && block_->len < block_->capacity) {
        block_->data[block_->len++] = c;
        block_->data[block_->len] = 0;
        return *this;
    }
    return Append(&c, 1);
}

String& String::AppendNumber(int32_t n) {
    char buf[16];
    return Append(buf, static_cast<uint16_t>(Decimal(buf, n)));
}

String& String::AppendNumber(uint32_t n) {
    char buf[16];
    return Append(buf, static_cast<uint16_t>(Decimal(buf, n, false)));
}

// --- access --------------------------------------------------------------

uint16_t String::Len() const { return LenOf(block_); }

const char* String::GetStr() const { return DataOf(block_); }

// The length test also covers the empty String, whose block_ is null.
char String::operator[](uint16_t index) const { return index < LenOf(block_) ? block_->data[index] : 0; }

void String::SetChar(uint16_t index, char c) {
    // Writing the character already there would only force a needless copy of a shared block.
    if (index >= LenOf(block_) || block_->data[index] == c) {
        return;
    }
    MakeUnique(0);
    // A count above 1 here means that MakeUnique found no memory; writing would then alter the
    // other Strings on this block.
    if (block_->refs == 1) {
        block_->data[index] = c;
    }
}

// --- comparing -----------------------------------------------------------

StringCompare String::CompareTo(const String& s, uint16_t len) const {
    size_t alen = LenOf(block_), blen = LenOf(s.block_);
    // STRING_LEN is the greatest possible length, so the default cuts nothing. With len 2, "ABC"
    // and "ABX" compare as equal.
    if (alen > len) {
        alen = len;
    }
    if (blen > len) {
        blen = len;
    }
    // Also holds for two empty Strings, since both pointers are null.
    if (block_ == s.block_) {
        return COMPARE_EQUAL;
    }
    return CompareBytes(reinterpret_cast<const unsigned char*>(DataOf(block_)), alen,
                        reinterpret_cast<const unsigned char*>(DataOf(s.block_)), blen);
}

StringCompare String::CompareIgnoreCase(const String& s, uint16_t len) const {
    size_t alen = LenOf(block_), blen = LenOf(s.block_);
    if (alen > len) {
        alen = len;
    }
    if (blen > len) {
        blen = len;
    }
    const unsigned char* up = Cases().upper;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(DataOf(block_));
    const unsigned char* b = reinterpret_cast<const unsigned char*>(DataOf(s.block_));
    size_t n = alen < blen ? alen : blen;
    size_t i = 0;
    // Identical bytes map to identical capitals, so skipping them cannot change the answer. The
    // bound i + 8 <= n keeps the reads inside both texts.
    while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0) {  // skip equal runs
        i += 8;
    }
    for (; i < n; ++i) {
        // The order is that of the capitals: "a" against "B" compares 0x41 with 0x42 and answers
        // COMPARE_GREATER, while CompareTo sees 0x61 and answers COMPARE_LESS.
        unsigned char ca = up[a[i]], cb = up[b[i]];
        if (ca != cb) {
            return ca < cb ? COMPARE_GREATER : COMPARE_LESS;
        }
    }
    if (alen == blen) {
        return COMPARE_EQUAL;
    }
    return alen < blen ? COMPARE_GREATER : COMPARE_LESS;
}

bool String::Equals(const String& s) const {
    if (block_ == s.block_) {
        return true;
    }
    uint16_t n = LenOf(block_);
    return n == LenOf(s.block_) && std::memcmp(DataOf(block_), DataOf(s.block_), n) == 0;
}

bool String::EqualsIgnoreCase(const String& s) const {
    // The case mapping works byte for byte, so texts of different length can never match and need
    // no comparison.
    return LenOf(block_) == LenOf(s.block_) && CompareIgnoreCase(s) == COMPARE_EQUAL;
}

// --- searching -----------------------------------------------------------

uint16_t String::Search(char c, uint16_t from) const {
    uint16_t len = LenOf(block_);
    if (from >= len) {
        return STRING_NOTFOUND;
    }
    // Having from < len implies a block. The terminating 0 lies outside the range, so searching
    // for a zero character finds only one that belongs to the text.
    const void* p = std::memchr(block_->data + from, c, len - from);
    return p ? static_cast<uint16_t>(static_cast<const char*>(p) - block_->data) : STRING_NOTFOUND;
}

namespace {

// Position of needle in hay[from, hlen) or STRING_NOTFOUND; an empty needle is
// never found.
uint16_t Find(const char* hay, size_t hlen, const char* needle, size_t nlen, size_t from) {
    // Testing from >= hlen first matters: the unsigned hlen - from would wrap otherwise.
    if (nlen == 0 || from >= hlen || nlen > hlen - from) {
        return STRING_NOTFOUND;
    }
    const char* p = hay + from;
    const char* const end = hay + hlen;
    const char* const last = end - nlen;  // last possible start
    // memchr on the first character is fastest while that character is rare;
    // after many false starts glibc's memmem (two-way, linear) takes over.
    for (int misses = 0; misses < 32; ++misses) {
        p = static_cast<const char*>(std::memchr(p, needle[0], size_t(last - p) + 1));
        if (!p) {
            return STRING_NOTFOUND;
        }
        // memchr has already matched the first character, so only the rest is compared; for a
        // needle of length 1 that is nothing.
        if (std::memcmp(p + 1, needle + 1, nlen - 1) == 0) {
            return static_cast<uint16_t>(p - hay);
        }
        if (++p > last) {
            return STRING_NOTFOUND;
        }
    }
    // Every start before p has been ruled out and p is at most last, so the search goes on without
    // a gap.
    const void* q = memmem(p, size_t(end - p), needle, nlen);
    if (q) {
        return static_cast<uint16_t>(static_cast<const char*>(q) - hay);
    }
    return STRING_NOTFOUND;
}

}  // namespace

uint16_t String::Search(const String& s, uint16_t from) const {
    return Find(DataOf(block_), LenOf(block_), DataOf(s.block_), LenOf(s.block_), from);
}

uint16_t String::Search(const char* text, uint16_t from) const {
    if (!text) {
        return STRING_NOTFOUND;
    }
    return Find(DataOf(block_), LenOf(block_), text, std::strlen(text), from);
}

uint16_t String::SearchAndReplaceAll(const String& search, const String& replace) {
    uint16_t slen = LenOf(search.block_);
    uint16_t pos = Search(search);
    if (pos == STRING_NOTFOUND) {
        return 0;
    }
    const char* src = DataOf(block_);
    size_t len = LenOf(block_);
    std::string out;
    out.reserve(len);
    uint16_t count = 0;
    size_t start = 0;
    // The search goes on in the source behind each match, so inserted text is never searched
    // again. Replacing "aa" by "a" in "aaa" matches at 0, copies the remaining "a" and gives "aa"
    // with count 1.
    while (pos != STRING_NOTFOUND) {
        out.append(src + start, pos - start);
        out.append(DataOf(replace.block_), LenOf(replace.block_));
        ++count;
        start = size_t(pos) + slen;
        pos = start < len ? Find(src, len, DataOf(search.block_), slen, start) : STRING_NOTFOUND;
    }
    out.append(src + start, len - start);
    Block* b = MakeBlock(out.data(), out.size());
    // A null block is the right result when the replacements removed the whole text. Otherwise
    // memory ran out, and the String stays unchanged with an answer of 0.
    if (!b && !out.empty()) {
        return 0;
    }
    // src points into this block, and search or replace may be this very String, so it must last
    // until the result is built.
    Release(block_);
    block_ = b;
    return count;
}

// --- parts ---------------------------------------------------------------

String String::Copy(uint16_t index, uint16_t count) const {
    uint16_t len = LenOf(block_);
    if (index >= len || count == 0) {
        return String();
    }
    if (count > len - index) {
        count = static_cast<uint16_t>(len - index);
    }
    // The whole text is answered by sharing the block instead of copying characters.
    if (index == 0 && count == len) {
        return *this;
    }
    return String(block_->data + index, count);
}

String String::Cut(uint16_t index, uint16_t count) {
    // Must come before Erase. The part holds its own reference or its own copy, so the erasing
    // does not touch it.
    String part = Copy(index, count);
    Erase(index, count);
    return part;
}

String& String::Erase(uint16_t index, uint16_t count) {
    uint16_t len = LenOf(block_);
    if (index >= len || count == 0) {
        return *this;
    }
    if (count > len - index) {
        count = static_cast<uint16_t>(len - index);
    }
    // Erasing everything goes back to the null block that stands for the empty String.
    if (count == len) {
        Release(block_);
        block_ = nullptr;
        return *this;
    }
    if (block_->refs == 1) {
        // The + 1 takes the terminating 0 along. For "ABCDE" with index 1 and count 2, three
        // bytes, "DE" and the 0, move to position 1.
        std::memmove(block_->data + index, block_->data + index + count, size_t(len) - index - count + 1);
        block_->len = static_cast<uint16_t>(len - count);
        return *this;
    }
    // The block is shared, so the parts before and after the gap are joined in a new one and the
    // other holders keep their text.
    Block* b = MakeBlock(block_->data, index, block_->data + index + count, size_t(len) - index - count);
    if (b) {
        Release(block_);
        block_ = b;
    }
    return *this;
}

namespace {

// The text head + ins + tail as a new block (nullptr when empty or exhausted).
Block* Join3(const char* head, size_t hlen, const char* ins, size_t ilen, const char* tail, size_t tlen) {
    size_t total = hlen + ilen + tlen;
    if (total > STRING_MAXLEN) {
        total = STRING_MAXLEN;
    }
    if (total == 0) {
        return nullptr;
    }
    Block* b = NewBlock(static_cast<uint32_t>(total));
    if (!b) {
        return nullptr;
    }
    size_t at = 0;
    auto put = [&](const char* p, size_t n) {
        // Pieces are placed in order, so a cut takes the tail first. With lengths 3, 65535 and 4,
        // the calls write 3, 65532 and 0 characters.
        if (n > total - at) {
            n = total - at;
        }
        if (n) {
            std::memcpy(b->data + at, p, n);
        }
        at += n;
    };
    put(head, hlen);
    put(ins, ilen);
    put(tail, tlen);
    b->len = static_cast<uint16_t>(total);
    b->data[total] = 0;
    return b;
}

}  // namespace

// The temporary String turns a null text into an empty one, which inserts nothing.
String& String::Insert(const char* text, uint16_t index) { return Insert(String(text), index); }

String& String::Insert(char c, uint16_t index) { return Insert(String(c), index); }

String& String::Insert(const String& s, uint16_t index) {
    uint16_t len = LenOf(block_);
    if (index >= len) {
        return Append(s);  // STRING_LEN and any index past the end insert at the end
    }
    if (s.IsEmpty()) {
        return *this;
    }
    // The old block is released only after Join3 has copied from it, so a String can be inserted
    // into itself. Inserting "C" into "ABD" at 2 joins "AB", "C" and "D".
    Block* b = Join3(block_->data, index, DataOf(s.block_), LenOf(s.block_), block_->data + index, size_t(len) - index);
    if (b) {
        Release(block_);
        block_ = b;
    }
    return *this;
}

String& String::Replace(uint16_t index, const String& s) {
    uint16_t len = LenOf(block_);
    if (index >= len) {
        return *this;
    }
    Block* b = Join3(block_->data, index, DataOf(s.block_), LenOf(s.block_), block_->data + index + 1,
                     size_t(len) - index - 1);
    // A null block is a valid result only when the sole character is replaced by an empty s: 1 + 0
    // - 1 = 0. In other cases it means that memory ran out, and the text stays.
    if (b || len + LenOf(s.block_) - 1 == 0) {
        Release(block_);
        block_ = b;
    }
    return *this;
}

String& String::EraseLeadingChars(char c) {
    uint16_t len = LenOf(block_);
    uint16_t n = 0;
    while (n < len && block_->data[n] == c) {
        ++n;
    }
    // If no character matched, n is 0 and Erase returns without touching the block.
    return Erase(0, n);
}

String& String::EraseTrailingChars(char c) {
    uint16_t len = LenOf(block_);
    uint16_t n = len;
    while (n > 0 && block_->data[n - 1] == c) {
        --n;
    }
    // For "AB" followed by two blanks, n stops at 2 and the call is Erase(2, 2).
    return Erase(n, static_cast<uint16_t>(len - n));
}

String& String::EraseAllChars(char c) {
    // Searching first leaves a shared block shared when c does not occur, and a hit guarantees
    // that block_ is not null below.
    uint16_t first = Search(c);
    if (first == STRING_NOTFOUND) {
        return *this;
    }
    MakeUnique(0);
    if (block_->refs != 1) {
        return *this;
    }
    char* d = block_->data;
    uint16_t len = block_->len;
    uint16_t out = first;
    // Closes the gaps in one pass; out never overtakes i, so no unread character is overwritten.
    // Removing '-' from "A-B-C" moves B to 1 and C to 2, and out ends at 3.
    for (uint16_t i = first; i < len; ++i) {
        if (d[i] != c) {
            d[out++] = d[i];
        }
    }
    if (out == 0) {
        Release(block_);
        block_ = nullptr;
        return *this;
    }
    block_->len = out;
    d[out] = 0;
    return *this;
}

String& String::Fill(uint16_t count, char c) {
    if (count == 0) {
        Release(block_);
        block_ = nullptr;
        return *this;
    }
    // Takes a new block even if the old one is large enough, because none of the old text is kept.
    // If memory runs out, the old text stays.
    Block* b = NewBlock(count);
    if (b) {
        std::memset(b->data, c, count);
        b->data[count] = 0;
        b->len = count;
        Release(block_);
        block_ = b;
    }
    return *this;
}

String& String::Expand(uint16_t len, char c) {
    uint16_t cur = LenOf(block_);
    // Never shortens: a len at or below the current length changes nothing.
    if (len <= cur) {
        return *this;
    }
    MakeUnique(len);
    if (!block_ || block_->capacity < len) {
        return *this;
    }
    // Expanding "AB" to 5 fills positions 2 to 4; the terminating 0 then goes to position 5.
    std::memset(block_->data + cur, c, len - cur);
    block_->data[len] = 0;
    block_->len = len;
    return *this;
}

// --- case ----------------------------------------------------------------

namespace {

// Writes straight into the block, so the caller must be its only holder.
void MapInPlace(Block* block, const unsigned char* table) {
    unsigned char* d = reinterpret_cast<unsigned char*>(block->data);
    for (uint16_t i = 0; i < block->len; ++i) {
        d[i] = table[d[i]];
    }
}

// Lets ToUpper and ToLower find out whether anything would change before they give up a shared
// block.
bool NeedsMap(const char* p, uint16_t len, const unsigned char* table) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(p);
    for (uint16_t i = 0; i < len; ++i) {
        if (table[d[i]] != d[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

String& String::ToUpper() {
    const unsigned char* t = Cases().upper;
    // The empty String always returns here, so block_ is not null in the steps below.
    if (!NeedsMap(DataOf(block_), LenOf(block_), t)) {
        return *this;
    }
    MakeUnique(0);
    if (block_->refs == 1) {
        MapInPlace(block_, t);
    }
    return *this;
}

String& String::ToLower() {
    const unsigned char* t = Cases().lower;
    if (!NeedsMap(DataOf(block_), LenOf(block_), t)) {
        return *this;
    }
    MakeUnique(0);
    if (block_->refs == 1) {
        MapInPlace(block_, t);
    }
    return *this;
}

// --- tokens --------------------------------------------------------------

uint16_t String::GetTokenCount(char sep) const {
    const char* p = DataOf(block_);
    const char* end = p + LenOf(block_);
    uint32_t count = 1;
    // After a trailing separator p equals end, and memchr over 0 bytes ends the loop. "a;b;"
    // therefore counts 3 tokens, the last one empty.
    while ((p = static_cast<const char*>(std::memchr(p, sep, size_t(end - p)))) != nullptr) {
        ++count;
        ++p;
    }
    // 65535 separators make 65536 tokens; the answer is a 16-bit count.
    return static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

String String::GetToken(uint16_t n, char sep) const {
    const char* base = DataOf(block_);
    const char* p = base;
    const char* end = base + LenOf(block_);
    // Steps over n separators. For "a;b;c" and n = 1, p ends up behind the first one and the next
    // separator closes the token "b".
    for (uint16_t i = 0; i < n; ++i) {
        const char* q = static_cast<const char*>(std::memchr(p, sep, size_t(end - p)));
        if (!q) {
            return String();
        }
        p = q + 1;
    }
    const char* q = static_cast<const char*>(std::memchr(p, sep, size_t(end - p)));
    // The last token has no separator after it and runs to the end of the text.
    if (!q) {
        q = end;
    }
    return String(p, static_cast<uint16_t>(q - p));
}

// --- numbers -------------------------------------------------------------

int32_t String::ToNumber() const {
    const char* p = DataOf(block_);
    const char* end = p + LenOf(block_);
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    int64_t v = 0;
    // The negative range reaches one further: 2147483648 against 2147483647.
    const int64_t limit =
        negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    while (p < end && *p >= '0' && *p <= '9') {
        // Once v has reached the limit, further digits are read but no longer counted.
        // "2147483648" gives 2147483647, and v never comes near the 64-bit range however many
        // digits follow.
        if (v < limit) {
            v = v * 10 + (*p - '0');
            if (v > limit) {
                v = limit;
            }
        }
        ++p;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// Stricter than ToNumber: a sign or a blank fails, so "-5" is not numeric although ToNumber reads
// it as -5.
bool String::IsNumeric() const {
    uint16_t len = LenOf(block_);
    if (len == 0) {
        return false;
    }
    for (uint16_t i = 0; i < len; ++i) {
        if (block_->data[i] < '0' || block_->data[i] > '9') {
            return false;
        }
    }
    return true;
}

// --- hashing and concatenation ------------------------------------------

size_t String::Hash() const {
    // FNV-1a, 64 bit.
    uint64_t h = 14695981039346656037ULL;
    // Hashes the characters and not the block address, so equal texts in separate blocks get the
    // same value, as a hash container needs.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(DataOf(block_));
    for (uint16_t i = 0, n = LenOf(block_); i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return static_cast<size_t>(h);
}

String operator+(const String& a, const String& b) {
    // r shares the block of a, so Append finds it shared and builds a new one, leaving a
    // unchanged. If a is empty, r ends up sharing the block of b.
    String r(a);
    return r.Append(b);
}

String operator+(const String& a, const char* b) {
    String r(a);
    return r.Append(b);
}

String operator+(const char* a, const String& b) {
    String r(a);
    return r.Append(b);
}

String operator+(const String& a, char b) {
    String r(a);
    return r.Append(b);
}
