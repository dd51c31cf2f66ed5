// Pastes arbitrary bytes offered on the clipboard in the program's own
// format, as another program (or another run of this one) may offer them:
// the block is read back (TxClipboardData::ReadNative) and, when it is
// accepted, pasted into a document that then computes and saves.
// Input: the frame's first and last table, last column and row (4 x u16
// little-endian), u32 length n of the pool stream, n bytes of it, the rest
// is the content stream; the target writes them as the frame expects, so
// that the mutations reach the streams. A rejected block changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzDocument.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxNativeFile.h"
#include "obstore/ObStorage.h"
#include "view/TxClipboardData.h"

namespace {

void Put16(std::vector<uint8_t>& r, uint16_t n) {
    r.push_back(uint8_t(n));
    r.push_back(uint8_t(n >> 8));
}

void Put32(std::vector<uint8_t>& r, uint32_t n) {
    for (int i = 0; i < 4; ++i) r.push_back(uint8_t(n >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12 || size > 0x100000) return 0;
    TxFuzzInstallDocumentLists();
    uint16_t head[4];
    std::memcpy(head, data, 8);
    uint32_t poolSize = 0;
    std::memcpy(&poolSize, data + 8, 4);
    data += 12;
    size -= 12;
    if (poolSize > size) poolSize = uint32_t(size);

    std::vector<uint8_t> block;
    Put32(block, 0x42435854);
    Put16(block, 1);
    for (uint16_t n : head) Put16(block, n);
    Put32(block, poolSize);
    block.insert(block.end(), data, data + poolSize);
    Put32(block, uint32_t(size - poolSize));
    block.insert(block.end(), data + poolSize, data + size);

    TxDocument target;
    target.MakeTable(0);
    target.SetTableSelected(0, true);
    target.SetValue(0, 0, 0, 1.0);
    TxClipboardData::NativeClip clip;
    if (!TxClipboardData::ReadNative(block.data(), block.size(), clip)) {
        if (clip.pClip || clip.pSource) abort();
        if (target.GetValue(0, 0, 0) != 1.0) abort();
        return 0;
    }
    uint16_t w = 0, h = 0;
    clip.pClip->GetClipSize(w, h);
    if (w > 255 || h > 8191) abort();
    target.SetMarkArea(2, 2, 0, uint16_t(std::min<uint32_t>(2u + w, 255u)),
                       uint16_t(std::min<uint32_t>(2u + h, 8191u)), 0);
    target.CopyFromClip(IDF_ALL, nullptr, clip.pClip.get());
    target.CalcAll();
    ObStorage out(String(), STREAM_READWRITE);
    if (!TxSaveNativeStreams(target, out)) abort();
    return 0;
}
