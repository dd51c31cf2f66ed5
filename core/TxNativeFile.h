// The native document file (.txd): a compound storage holding the stream
// "PlxStyleSheets" (item pool and style sheets) and the stream
// "TabrixDocument" (the content), both written and read by the document
// itself (TxDocument::SavePool / Save, LoadPool / Load). The pool stream
// comes first both ways, so that every attribute pattern is in the pool
// before the cells that use it are read.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class ObStorage;
class TxDocument;
class TxStreamProgress;

// Names of the two streams of a native document.
extern const char* const TX_STREAM_STYLES;    // "PlxStyleSheets"
extern const char* const TX_STREAM_DOCUMENT;  // "TabrixDocument"

// Writes the whole document into the compound file at path (code page 1252),
// creating it or replacing what was there. The file is written beside the
// old one and renamed over it only when both streams were written without
// error: on false the old file is unchanged. error (optional) receives the
// first error code (ERRCODE_*), ERRCODE_NONE on success.
bool TxSaveNativeDocument(TxDocument& doc, const String& path, TxStreamProgress* progress = nullptr,
                          uint32_t* error = nullptr);
// The same into an open, writable storage (the streams are emptied and
// written anew); the caller commits.
bool TxSaveNativeStreams(TxDocument& doc, ObStorage& storage, TxStreamProgress* progress = nullptr,
                         uint32_t* error = nullptr);

// Reads the document from the compound file at path into doc, replacing its
// tables, lists, pool items and style sheets (nothing outside the document
// may hold items of its pool across the call). False, with the error code in
// error (optional), when the file cannot be opened or is no compound file
// (doc is then unchanged), or lacks one of the two streams or holds a damaged
// stream (a wrong id, a truncated record): doc is then left without tables
// but usable (new tables, cells and attributes can be made; when the pool
// stream was not read, the standard styles are made again).
bool TxLoadNativeDocument(const String& path, TxDocument& doc, TxStreamProgress* progress = nullptr,
                          uint32_t* error = nullptr);
// The same from an open storage.
bool TxLoadNativeStreams(ObStorage& storage, TxDocument& doc, TxStreamProgress* progress = nullptr,
                         uint32_t* error = nullptr);
