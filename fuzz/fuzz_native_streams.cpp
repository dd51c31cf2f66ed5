// Loads arbitrary bytes as the two streams of a native document into a fresh
// document, as a file load does (the pool stream first, then the content).
// Input: u32 little-endian length n of the pool stream, n bytes of it, the
// rest is the content stream. A damaged stream must fail cleanly and leave a
// document that takes new cells; whatever loads must compute, save again
// and die without touching freed memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzDocument.h"
#include "core/TxDocument.h"
#include "core/TxNativeFile.h"
#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"

namespace {

void PutStream(ObStorage& storage, const char* name, const uint8_t* data, uint32_t size) {
    auto stream = storage.OpenStream(String(name), STREAM_READWRITE);
    if (size) stream->Write(data, size);
    stream->Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 0x100000) return 0;
    TxFuzzInstallDocumentLists();  // as the program does before its first document
    uint32_t poolSize = 0;
    std::memcpy(&poolSize, data, 4);
    data += 4;
    size -= 4;
    if (poolSize > size) poolSize = uint32_t(size);

    // A storage in memory only: nothing reaches the disk.
    ObStorage storage(String(), STREAM_READWRITE);
    PutStream(storage, TX_STREAM_STYLES, data, poolSize);
    PutStream(storage, TX_STREAM_DOCUMENT, data + poolSize, uint32_t(size - poolSize));

    TxDocument doc;
    uint32_t error = ERRCODE_NONE;
    if (!TxLoadNativeStreams(storage, doc, nullptr, &error)) {
        if (error == ERRCODE_NONE) abort();
        if (doc.GetTableCount() != 0) abort();
        doc.MakeTable(0);
        doc.SetValue(0, 0, 0, 1.0);
        doc.SetString(1, 0, 0, String("=A1+1"));
        if (doc.GetValue(1, 0, 0) != 2.0) abort();
        return 0;
    }
    doc.CalcAll();
    ObStorage out(String(), STREAM_READWRITE);
    if (!TxSaveNativeStreams(doc, out)) abort();
    return 0;
}
