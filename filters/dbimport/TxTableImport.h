// Import of a dBase table or an SDF/CSV text table into table 0 of a
// document: the field names in row 0, one record a row below.
//
// dBase fields go in by their field type: character and memo fields as texts
// (never read as numbers or formulas), numbers as values with the field's
// decimals as their format, dates as date values with the date format, a
// blank date as no cell. Text-table fields are untyped and go in as if typed
// (numbers become values, "=" texts formulas), with the tilde flag turning
// every '~' into '"' first.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class TxDocument;

// What the import tells the user and the wait state around it; the
// document shell supplies it.
class TxImportFeedback {
public:
    virtual ~TxImportFeedback() = default;
    virtual void ShowError(const String& text) = 0;
    virtual void SetWait(bool on) = 0;
};

enum TxImportKind : uint16_t {
    TXIMPORT_TEXT = 0,
    TXIMPORT_DBASE = 1,
};

enum TxImportResult : uint16_t {
    TXIMPORT_OK = 0,
    TXIMPORT_BADKIND = 1,  // nothing was done
    TXIMPORT_FAILED = 2,   // the user has been told
};

// The text the user sees when a table cannot be read.
inline constexpr char kTxImportErrorText[] = "Fehler beim Importieren";

uint16_t TxImportTable(TxDocument& doc, const String& fileName, uint16_t kind, char separator, bool tilde,
                       TxImportFeedback& feedback);
