// What the run-time library's functions share: their arguments and result
// in the call's parameter array (element 0 is the result, 1... the
// arguments; the count includes element 0), and the functions of the
// families kept in files of their own (date and time with Format, files and
// channels, dialogs, DDE), which the table in MdRtl.cpp names.
#pragma once

#include <cstdint>
#include <string>

#include "basic/MdRtl.h"
#include "basic/Mondrel.h"
#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"

class Date;
class NumberFormatter;
class Time;

namespace mdrtl {

inline uint32_t Count(const MDXARRAY& p) { return p.Count(); }

inline MDXVARIABLE& Result(MDXARRAY& p) {
    static MDXVARIABLE none;
    MDXVARIABLE* v = p.Get(0);
    return v ? *v : none;
}

// Argument i; an empty variable when it is not there.
inline MDXVARIABLE& Arg(MDXARRAY& p, uint32_t i) {
    static MDXVARIABLE none;
    MDXVARIABLE* v = p.Get(i);
    if (v) return *v;
    none.Clear();
    return none;
}

inline bool HasArg(const MDXARRAY& p, uint32_t i) {
    const MDXVARIABLE* v = p.Get(i);
    return v && v->GETTYPE() != MDXEMPTY;
}

inline std::string Text(MDXARRAY& p, uint32_t i) {
    const String s = Arg(p, i).GETSTRING();
    return std::string(s.GetStr(), s.Len());
}

// A text result; texts are at most 65535 characters long (error 14 beyond).
inline void PutText(MDXVARIABLE& v, const std::string& s) {
    if (s.size() > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    v.PUTSTRING(String(s.data(), uint16_t(s.size())));
}

// Fewer arguments than needed (count includes element 0): error 5.
inline bool Need(const MDXARRAY& p, uint32_t count) {
    if (Count(p) >= count) return true;
    MONDREL::ERROR(5);
    return false;
}

// Exactly that count, else error 5.
inline bool Exactly(const MDXARRAY& p, uint32_t count) {
    if (Count(p) == count) return true;
    MONDREL::ERROR(5);
    return false;
}

// --- Date and time, Format (MdRtlDate.cpp)

// The formatter through which BASIC makes and reads its date, time and
// number texts, for the application's language and country. Serial dates
// count from its null date (30.12.1899 is 0, 1.1.1900 is 2).
NumberFormatter& Formatter();
// The serial of a calendar date and a time of day.
double SerialOf(const Date& date, const Time& time);
// The text of a serial in the formatter's standard format of the type
// (NUMBERFORMAT_DATE, _TIME or _DATETIME).
String SerialText(double serial, uint16_t type);

void Now(MONDREL*, MDXARRAY&, bool);
void DateNow(MONDREL*, MDXARRAY&, bool);
void TimeNow(MONDREL*, MDXARRAY&, bool);
void Timer(MONDREL*, MDXARRAY&, bool);
void DateSerial(MONDREL*, MDXARRAY&, bool);
void TimeSerial(MONDREL*, MDXARRAY&, bool);
void DateValue(MONDREL*, MDXARRAY&, bool);
void TimeValue(MONDREL*, MDXARRAY&, bool);
void Day(MONDREL*, MDXARRAY&, bool);
void Month(MONDREL*, MDXARRAY&, bool);
void Year(MONDREL*, MDXARRAY&, bool);
void Weekday(MONDREL*, MDXARRAY&, bool);
void Hour(MONDREL*, MDXARRAY&, bool);
void Minute(MONDREL*, MDXARRAY&, bool);
void Second(MONDREL*, MDXARRAY&, bool);
void Format(MONDREL*, MDXARRAY&, bool);

// --- Files and channels (MdIoSystem.cpp)

void Eof(MONDREL*, MDXARRAY&, bool);
void Loc(MONDREL*, MDXARRAY&, bool);
void Lof(MONDREL*, MDXARRAY&, bool);
void Seek(MONDREL*, MDXARRAY&, bool);
void FileAttr(MONDREL*, MDXARRAY&, bool);
void FreeFile(MONDREL*, MDXARRAY&, bool);
void FileLen(MONDREL*, MDXARRAY&, bool);
void FileDateTime(MONDREL*, MDXARRAY&, bool);
void GetAttr(MONDREL*, MDXARRAY&, bool);
void Dir(MONDREL*, MDXARRAY&, bool);
void CurDir(MONDREL*, MDXARRAY&, bool);

// --- DDE (MdDdeControl.cpp)

void DdeInitiate(MONDREL*, MDXARRAY&, bool);
void DdeTerminate(MONDREL*, MDXARRAY&, bool);
void DdeTerminateAll(MONDREL*, MDXARRAY&, bool);
void DdeRequest(MONDREL*, MDXARRAY&, bool);
void DdeExecute(MONDREL*, MDXARRAY&, bool);
void DdePoke(MONDREL*, MDXARRAY&, bool);

// --- Dialogs (MdInputBox.cpp)

void InputBox(MONDREL*, MDXARRAY&, bool);
void MsgBox(MONDREL*, MDXARRAY&, bool);

}  // namespace mdrtl
