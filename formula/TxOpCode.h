// The opcodes of the formula language.
//
// Token code and RPN code share one numbering, 0..343; the numbers are part of
// the stored format of formulas and never change. TX_OPCODE_TABLE is the one
// list of the opcodes that have a meaning, one row each:
//   X(number, enum name, class, fewest arguments, most arguments, flags,
//     Excel BIFF function index)
// Opcodes missing from the table (10..20, 36..40, 44, 45, 53..60, 128..200)
// have no function: running one is error 517.
//
// The class of an opcode follows from its number (TxGetOpClass); the table
// repeats it so that a row reads on its own, and a compile-time check keeps
// the two in step. The argument counts are those the function accepts; a call
// with another count gets the function's error (mostly 504). TX_ANYARGS
// means no limit below the 255 the count byte can hold. For operators the
// count is the number of operands; for WENN and WAHL it counts the condition
// or index as well.
//
// The texts of the opcodes (function names, operator signs) are not here: they
// are string 25498 of the program's resources (resources/tabrix3/functions.txt),
// read by TxSymbolTable, so that the compiler, the formula text, the function
// autopilot and the import filters all use the same names.
#pragma once

#include <array>
#include <cstdint>

// Opcode classes: how the parser treats an opcode.
enum TxOpClass : uint8_t {
    TXOC_NONE = 0,   // no function
    TXOC_OPERAND,    // 0: constant or reference
    TXOC_JUMP,       // 1: end of an IF or CHOOSE branch (RPN code only)
    TXOC_END,        // 2: end of code
    TXOC_ADDIN,      // 3: call of an add-in function
    TXOC_NAME,       // 4: range name (token code only)
    TXOC_BRANCH,     // 5, 6: IF and CHOOSE
    TXOC_SEPARATOR,  // 7, 8, 9: "(", ")", ";" (token code only)
    TXOC_BINARY,     // 21..35: binary operators
    TXOC_PREFIX,     // 41..43: NOT and the two signs
    TXOC_FUNC0,      // 46..59: functions without arguments, written with "()"
    TXOC_FUNC1,      // 61..199: functions of exactly one argument
    TXOC_FUNCLIST,   // 201..343: functions with an argument list
};

// Flags of an opcode.
constexpr uint8_t TXOPF_TOKENONLY = 0x01;  // never in RPN code
constexpr uint8_t TXOPF_RPNONLY = 0x02;    // never in token code
constexpr uint8_t TXOPF_NOPARENS = 0x04;   // may be written without parentheses, one argument
constexpr uint8_t TXOPF_SUBTOTAL = 0x08;   // a formula using it is marked as holding a subtotal
constexpr uint8_t TXOPF_NOHANDLER = 0x10;  // the interpreter acts itself (NV sets 0x7fff)
// Cannot raise a floating-point fault or set errno: the interpreter skips
// its test of the floating-point state after it. Every other opcode, every
// function without this flag included, is tested, so a new handler is
// checked unless its row says otherwise.
constexpr uint8_t TXOPF_NOFPFAULT = 0x20;

// Most arguments: no limit but the count byte.
constexpr uint8_t TX_ANYARGS = 255;
// Excel BIFF function index of an opcode without one.
constexpr uint16_t TX_NOEXCEL = 0xFFFF;
// Opcodes are 0 .. TX_OPCODE_COUNT - 1.
constexpr uint16_t TX_OPCODE_COUNT = 344;
// Arguments an argument-list call holds at most (the count byte).
constexpr uint16_t TX_MAXARGCOUNT = 255;

// clang-format off
#define TX_OPCODE_TABLE(X) \
    X(  0, PUSH,          TXOC_OPERAND,   0, 0,           TXOPF_NOFPFAULT,               TX_NOEXCEL) \
    X(  1, JUMP,          TXOC_JUMP,      0, 0,           TXOPF_RPNONLY | TXOPF_NOFPFAULT,   TX_NOEXCEL) \
    X(  2, END,           TXOC_END,       0, 0,           TXOPF_NOFPFAULT,               TX_NOEXCEL) \
    X(  3, ADDIN,         TXOC_ADDIN,     0, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(  4, NAME,          TXOC_NAME,      0, 0,           TXOPF_TOKENONLY | TXOPF_NOFPFAULT, TX_NOEXCEL) \
    X(  5, IF,            TXOC_BRANCH,    1, 3,           0,               1) \
    X(  6, CHOOSE,        TXOC_BRANCH,    2, 31,          0,               100) \
    X(  7, OPEN,          TXOC_SEPARATOR, 0, 0,           TXOPF_TOKENONLY | TXOPF_NOFPFAULT, TX_NOEXCEL) \
    X(  8, CLOSE,         TXOC_SEPARATOR, 0, 0,           TXOPF_TOKENONLY | TXOPF_NOFPFAULT, TX_NOEXCEL) \
    X(  9, SEP,           TXOC_SEPARATOR, 0, 0,           TXOPF_TOKENONLY | TXOPF_NOFPFAULT, TX_NOEXCEL) \
    X( 21, ADD,           TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 22, SUB,           TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 23, MUL,           TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 24, DIV,           TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 25, CONCAT,        TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 26, POW,           TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 27, EQUAL,         TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 28, NOTEQUAL,      TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 29, LESS,          TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 30, GREATER,       TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 31, LESSEQUAL,     TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 32, GREATEREQUAL,  TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 33, AND,           TXOC_BINARY,    2, 2,           0,               36) \
    X( 34, OR,            TXOC_BINARY,    2, 2,           0,               37) \
    X( 35, INTERSECT,     TXOC_BINARY,    2, 2,           0,               TX_NOEXCEL) \
    X( 41, NOT,           TXOC_PREFIX,    1, 1,           0,               38) \
    X( 42, NEGATE,        TXOC_PREFIX,    1, 1,           0,               TX_NOEXCEL) \
    X( 43, MINUS,         TXOC_PREFIX,    1, 1,           0,               TX_NOEXCEL) \
    X( 46, PI,            TXOC_FUNC0,     0, 0,           TXOPF_NOFPFAULT,               19) \
    X( 47, RAND,          TXOC_FUNC0,     0, 0,           0,               63) \
    X( 48, TRUE,          TXOC_FUNC0,     0, 0,           TXOPF_NOFPFAULT,               34) \
    X( 49, FALSE,         TXOC_FUNC0,     0, 0,           TXOPF_NOFPFAULT,               35) \
    X( 50, TODAY,         TXOC_FUNC0,     0, 0,           0,               221) \
    X( 51, NOW,           TXOC_FUNC0,     0, 0,           0,               74) \
    X( 52, NA,            TXOC_FUNC0,     0, 0,           TXOPF_NOHANDLER | TXOPF_NOFPFAULT, 10) \
    X( 61, DEGREES,       TXOC_FUNC1,     1, 1,           0,               343) \
    X( 62, RADIANS,       TXOC_FUNC1,     1, 1,           0,               342) \
    X( 63, SIN,           TXOC_FUNC1,     1, 1,           0,               15) \
    X( 64, COS,           TXOC_FUNC1,     1, 1,           0,               16) \
    X( 65, TAN,           TXOC_FUNC1,     1, 1,           0,               17) \
    X( 66, COT,           TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 67, ASIN,          TXOC_FUNC1,     1, 1,           0,               98) \
    X( 68, ACOS,          TXOC_FUNC1,     1, 1,           0,               99) \
    X( 69, ATAN,          TXOC_FUNC1,     1, 1,           0,               18) \
    X( 70, ACOT,          TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 71, SINH,          TXOC_FUNC1,     1, 1,           0,               229) \
    X( 72, COSH,          TXOC_FUNC1,     1, 1,           0,               230) \
    X( 73, TANH,          TXOC_FUNC1,     1, 1,           0,               231) \
    X( 74, COTH,          TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 75, ASINH,         TXOC_FUNC1,     1, 1,           0,               232) \
    X( 76, ACOSH,         TXOC_FUNC1,     1, 1,           0,               233) \
    X( 77, ATANH,         TXOC_FUNC1,     1, 1,           0,               234) \
    X( 78, ACOTH,         TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 79, EXP,           TXOC_FUNC1,     1, 1,           0,               21) \
    X( 80, LN,            TXOC_FUNC1,     1, 1,           0,               22) \
    X( 81, SQRT,          TXOC_FUNC1,     1, 1,           0,               20) \
    X( 82, FACT,          TXOC_FUNC1,     1, 1,           0,               184) \
    X( 83, YEAR,          TXOC_FUNC1,     1, 1,           0,               69) \
    X( 84, MONTH,         TXOC_FUNC1,     1, 1,           0,               68) \
    X( 85, DAY,           TXOC_FUNC1,     1, 1,           0,               67) \
    X( 86, WEEKDAY,       TXOC_FUNC1,     1, 1,           0,               70) \
    X( 87, HOUR,          TXOC_FUNC1,     1, 1,           0,               71) \
    X( 88, MINUTE,        TXOC_FUNC1,     1, 1,           0,               72) \
    X( 89, SECOND,        TXOC_FUNC1,     1, 1,           0,               73) \
    X( 90, SIGN,          TXOC_FUNC1,     1, 1,           0,               26) \
    X( 91, ABS,           TXOC_FUNC1,     1, 1,           0,               24) \
    X( 92, INT,           TXOC_FUNC1,     1, 1,           0,               25) \
    X( 93, PHI,           TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 94, GAUSS,         TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X( 95, ISBLANK,       TXOC_FUNC1,     1, 1,           0,               129) \
    X( 96, ISTEXT,        TXOC_FUNC1,     1, 1,           0,               127) \
    X( 97, ISNONTEXT,     TXOC_FUNC1,     1, 1,           0,               190) \
    X( 98, ISLOGICAL,     TXOC_FUNC1,     1, 1,           0,               198) \
    X( 99, TYPE,          TXOC_FUNC1,     1, 1,           0,               86) \
    X(100, ISREF,         TXOC_FUNC1,     1, 1,           0,               105) \
    X(101, ISNUMBER,      TXOC_FUNC1,     1, 1,           0,               128) \
    X(102, ISFORMULA,     TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X(103, ISNA,          TXOC_FUNC1,     1, 1,           0,               2) \
    X(104, ISERR,         TXOC_FUNC1,     1, 1,           0,               126) \
    X(105, ISERROR,       TXOC_FUNC1,     1, 1,           0,               3) \
    X(106, ISEVEN,        TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X(107, ISODD,         TXOC_FUNC1,     1, 1,           0,               TX_NOEXCEL) \
    X(108, N,             TXOC_FUNC1,     1, 1,           0,               131) \
    X(109, DATEVALUE,     TXOC_FUNC1,     1, 1,           0,               140) \
    X(110, TIMEVALUE,     TXOC_FUNC1,     1, 1,           0,               141) \
    X(111, CODE,          TXOC_FUNC1,     1, 1,           0,               121) \
    X(112, TRIM,          TXOC_FUNC1,     1, 1,           0,               118) \
    X(113, UPPER,         TXOC_FUNC1,     1, 1,           0,               113) \
    X(114, PROPER,        TXOC_FUNC1,     1, 1,           0,               114) \
    X(115, LOWER,         TXOC_FUNC1,     1, 1,           0,               112) \
    X(116, LEN,           TXOC_FUNC1,     1, 1,           0,               32) \
    X(117, T,             TXOC_FUNC1,     1, 1,           0,               130) \
    X(118, VALUE,         TXOC_FUNC1,     1, 1,           0,               33) \
    X(119, CLEAN,         TXOC_FUNC1,     1, 1,           0,               162) \
    X(120, CHAR,          TXOC_FUNC1,     1, 1,           0,               111) \
    X(121, LOG10,         TXOC_FUNC1,     1, 1,           0,               23) \
    X(122, EVEN,          TXOC_FUNC1,     1, 1,           0,               279) \
    X(123, ODD,           TXOC_FUNC1,     1, 1,           0,               298) \
    X(124, NORMSDIST,     TXOC_FUNC1,     1, 1,           0,               294) \
    X(125, FISHER,        TXOC_FUNC1,     1, 1,           0,               283) \
    X(126, FISHERINV,     TXOC_FUNC1,     1, 1,           0,               284) \
    X(127, NORMSINV,      TXOC_FUNC1,     1, 1,           0,               296) \
    X(201, ATAN2,         TXOC_FUNCLIST,  2, 2,           0,               97) \
    X(202, CEILING,       TXOC_FUNCLIST,  2, 2,           0,               288) \
    X(203, FLOOR,         TXOC_FUNCLIST,  2, 2,           0,               285) \
    X(204, ROUND,         TXOC_FUNCLIST,  1, 2,           0,               27) \
    X(205, ROUNDUP,       TXOC_FUNCLIST,  1, 2,           0,               212) \
    X(206, ROUNDDOWN,     TXOC_FUNCLIST,  1, 2,           0,               213) \
    X(207, TRUNC,         TXOC_FUNCLIST,  1, 2,           0,               197) \
    X(208, LOG,           TXOC_FUNCLIST,  2, 2,           0,               109) \
    X(209, POWER,         TXOC_FUNCLIST,  2, 2,           0,               337) \
    X(210, GCD,           TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(211, LCM,           TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(212, MOD,           TXOC_FUNCLIST,  2, 2,           0,               39) \
    X(213, SUMPRODUCT,    TXOC_FUNCLIST,  1, 30,          0,               228) \
    X(214, SUMSQ,         TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               321) \
    X(215, SUMX2MY2,      TXOC_FUNCLIST,  2, 2,           0,               304) \
    X(216, SUMX2PY2,      TXOC_FUNCLIST,  2, 2,           0,               305) \
    X(217, SUMXMY2,       TXOC_FUNCLIST,  2, 2,           0,               303) \
    X(218, DATE,          TXOC_FUNCLIST,  3, 3,           0,               65) \
    X(219, TIME,          TXOC_FUNCLIST,  3, 3,           0,               66) \
    X(220, DAYS,          TXOC_FUNCLIST,  2, 2,           0,               351) \
    X(221, DAYS360,       TXOC_FUNCLIST,  2, 3,           0,               220) \
    X(222, MIN,           TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               6) \
    X(223, MAX,           TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               7) \
    X(224, SUM,           TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               4) \
    X(225, PRODUCT,       TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               183) \
    X(226, AVERAGE,       TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               5) \
    X(227, COUNT,         TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               0) \
    X(228, COUNTA,        TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               169) \
    X(229, NPV,           TXOC_FUNCLIST,  2, TX_ANYARGS, 0,               11) \
    X(230, IRR,           TXOC_FUNCLIST,  1, 2,           0,               62) \
    X(231, VAR,           TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               46) \
    X(232, VARP,          TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               194) \
    X(233, STDEV,         TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               12) \
    X(234, STDEVP,        TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               193) \
    X(235, B,             TXOC_FUNCLIST,  3, 4,           0,               TX_NOEXCEL) \
    X(236, NORMDIST,      TXOC_FUNCLIST,  4, 4,           0,               293) \
    X(237, EXPONDIST,     TXOC_FUNCLIST,  3, 3,           0,               280) \
    X(238, BINOMDIST,     TXOC_FUNCLIST,  4, 4,           0,               273) \
    X(239, POISSON,       TXOC_FUNCLIST,  3, 3,           0,               300) \
    X(240, COMBIN,        TXOC_FUNCLIST,  2, 2,           0,               276) \
    X(241, COMBINA,       TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(242, PERMUT,        TXOC_FUNCLIST,  2, 2,           0,               299) \
    X(243, PERMUTA,       TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(244, PV,            TXOC_FUNCLIST,  3, 5,           0,               56) \
    X(245, SYD,           TXOC_FUNCLIST,  4, 4,           0,               143) \
    X(246, DDB,           TXOC_FUNCLIST,  4, 5,           0,               144) \
    X(247, DB,            TXOC_FUNCLIST,  4, 5,           0,               247) \
    X(248, VDB,           TXOC_FUNCLIST,  5, 7,           0,               222) \
    X(249, CTERM,         TXOC_FUNCLIST,  3, 3,           0,               TX_NOEXCEL) \
    X(250, SLN,           TXOC_FUNCLIST,  3, 3,           0,               142) \
    X(251, PMT,           TXOC_FUNCLIST,  3, 5,           0,               59) \
    X(252, COLUMNS,       TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               77) \
    X(253, ROWS,          TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               76) \
    X(254, COLUMN,        TXOC_FUNCLIST,  0, 1,           0,               9) \
    X(255, ROW,           TXOC_FUNCLIST,  0, 1,           0,               8) \
    X(256, RATE,          TXOC_FUNCLIST,  3, 3,           0,               TX_NOEXCEL) \
    X(257, FV,            TXOC_FUNCLIST,  3, 5,           0,               57) \
    X(258, NPER,          TXOC_FUNCLIST,  3, 5,           0,               58) \
    X(259, RATEANNUITY,   TXOC_FUNCLIST,  3, 6,           0,               60) \
    X(260, IPMT,          TXOC_FUNCLIST,  4, 6,           0,               167) \
    X(261, PPMT,          TXOC_FUNCLIST,  4, 6,           0,               168) \
    X(262, CUMIPMT,       TXOC_FUNCLIST,  6, 6,           0,               TX_NOEXCEL) \
    X(263, CUMPRINC,      TXOC_FUNCLIST,  6, 6,           0,               TX_NOEXCEL) \
    X(264, EFFECT,        TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(265, NOMINAL,       TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(266, SUBTOTAL,      TXOC_FUNCLIST,  2, 2,           TXOPF_SUBTOTAL,  344) \
    X(267, DSUM,          TXOC_FUNCLIST,  3, 3,           0,               41) \
    X(268, DCOUNT,        TXOC_FUNCLIST,  3, 3,           0,               40) \
    X(269, DCOUNTA,       TXOC_FUNCLIST,  3, 3,           0,               199) \
    X(270, DAVERAGE,      TXOC_FUNCLIST,  3, 3,           0,               42) \
    X(271, DGET,          TXOC_FUNCLIST,  3, 3,           0,               235) \
    X(272, DMAX,          TXOC_FUNCLIST,  3, 3,           0,               44) \
    X(273, DMIN,          TXOC_FUNCLIST,  3, 3,           0,               43) \
    X(274, DPRODUCT,      TXOC_FUNCLIST,  3, 3,           0,               189) \
    X(275, DSTDEV,        TXOC_FUNCLIST,  3, 3,           0,               45) \
    X(276, DSTDEVP,       TXOC_FUNCLIST,  3, 3,           0,               195) \
    X(277, DVAR,          TXOC_FUNCLIST,  3, 3,           0,               47) \
    X(278, DVARP,         TXOC_FUNCLIST,  3, 3,           0,               196) \
    X(279, INDIRECT,      TXOC_FUNCLIST,  1, 1,           0,               148) \
    X(280, ADDRESS,       TXOC_FUNCLIST,  2, 4,           0,               219) \
    X(281, MATCH,         TXOC_FUNCLIST,  2, 3,           0,               64) \
    X(282, COUNTBLANK,    TXOC_FUNCLIST,  1, 1,           0,               347) \
    X(283, COUNTIF,       TXOC_FUNCLIST,  2, 2,           0,               346) \
    X(284, SUMIF,         TXOC_FUNCLIST,  2, 3,           0,               345) \
    X(285, LOOKUP,        TXOC_FUNCLIST,  3, 3,           0,               28) \
    X(286, VLOOKUP,       TXOC_FUNCLIST,  3, 4,           0,               102) \
    X(287, HLOOKUP,       TXOC_FUNCLIST,  3, 4,           0,               101) \
    X(288, NOP,           TXOC_FUNCLIST,  0, TX_ANYARGS, TXOPF_NOPARENS,  TX_NOEXCEL) \
    X(289, OFFSET,        TXOC_FUNCLIST,  3, 5,           0,               78) \
    X(290, INDEX,         TXOC_FUNCLIST,  1, 4,           0,               29) \
    X(291, AREAS,         TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               75) \
    X(292, DOLLAR,        TXOC_FUNCLIST,  1, 2,           0,               13) \
    X(293, REPLACE,       TXOC_FUNCLIST,  4, 4,           0,               119) \
    X(294, FIXED,         TXOC_FUNCLIST,  1, 3,           0,               14) \
    X(295, FIND,          TXOC_FUNCLIST,  2, 3,           0,               124) \
    X(296, EXACT,         TXOC_FUNCLIST,  2, 2,           0,               117) \
    X(297, LEFT,          TXOC_FUNCLIST,  1, 2,           0,               115) \
    X(298, RIGHT,         TXOC_FUNCLIST,  1, 2,           0,               116) \
    X(299, SEARCH,        TXOC_FUNCLIST,  2, 3,           0,               82) \
    X(300, MID,           TXOC_FUNCLIST,  3, 3,           0,               31) \
    X(301, TEXT,          TXOC_FUNCLIST,  2, 2,           0,               48) \
    X(302, SUBSTITUTE,    TXOC_FUNCLIST,  3, 4,           0,               120) \
    X(303, REPT,          TXOC_FUNCLIST,  2, 2,           0,               30) \
    X(304, CONCATENATE,   TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               336) \
    X(305, MATRIXELEMENT, TXOC_FUNCLIST,  3, 3,           0,               TX_NOEXCEL) \
    X(306, MDETERM,       TXOC_FUNCLIST,  1, 1,           0,               163) \
    X(307, MINVERSE,      TXOC_FUNCLIST,  1, 1,           0,               164) \
    X(308, MMULT,         TXOC_FUNCLIST,  2, 2,           0,               165) \
    X(309, TRANSPOSE,     TXOC_FUNCLIST,  1, 1,           0,               83) \
    X(310, MUNIT,         TXOC_FUNCLIST,  1, 1,           0,               TX_NOEXCEL) \
    X(311, GOALSEEK,      TXOC_FUNCLIST,  3, 3,           0,               TX_NOEXCEL) \
    X(312, HYPGEOMDIST,   TXOC_FUNCLIST,  4, 4,           0,               289) \
    X(313, LOGNORMDIST,   TXOC_FUNCLIST,  3, 3,           0,               290) \
    X(314, TDIST,         TXOC_FUNCLIST,  3, 3,           0,               301) \
    X(315, FDIST,         TXOC_FUNCLIST,  3, 3,           0,               281) \
    X(316, CHIDIST,       TXOC_FUNCLIST,  2, 2,           0,               274) \
    X(317, WEIBULL,       TXOC_FUNCLIST,  4, 4,           0,               302) \
    X(318, NEGBINOMDIST,  TXOC_FUNCLIST,  3, 3,           0,               292) \
    X(319, CRITBINOM,     TXOC_FUNCLIST,  3, 3,           0,               278) \
    X(320, KURT,          TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               322) \
    X(321, HARMEAN,       TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               320) \
    X(322, GEOMEAN,       TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               319) \
    X(323, STANDARDIZE,   TXOC_FUNCLIST,  3, 3,           0,               297) \
    X(324, AVEDEV,        TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(325, SKEW,          TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(326, DEVSQ,         TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               TX_NOEXCEL) \
    X(327, MEDIAN,        TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               227) \
    X(328, MODE,          TXOC_FUNCLIST,  1, TX_ANYARGS, 0,               330) \
    X(329, ZTEST,         TXOC_FUNCLIST,  2, 3,           0,               324) \
    X(330, TTEST,         TXOC_FUNCLIST,  4, 4,           0,               316) \
    X(331, RANK,          TXOC_FUNCLIST,  2, 3,           0,               216) \
    X(332, PERCENTILE,    TXOC_FUNCLIST,  2, 2,           0,               328) \
    X(333, PERCENTRANK,   TXOC_FUNCLIST,  2, 2,           0,               329) \
    X(334, LARGE,         TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(335, SMALL,         TXOC_FUNCLIST,  2, 2,           0,               TX_NOEXCEL) \
    X(336, FREQUENCY,     TXOC_FUNCLIST,  2, 2,           0,               252) \
    X(337, QUARTILE,      TXOC_FUNCLIST,  2, 2,           0,               327) \
    X(338, NORMINV,       TXOC_FUNCLIST,  3, 3,           0,               295) \
    X(339, CONFIDENCE,    TXOC_FUNCLIST,  3, 3,           0,               277) \
    X(340, FTEST,         TXOC_FUNCLIST,  2, 2,           0,               310) \
    X(341, TRIMMEAN,      TXOC_FUNCLIST,  2, 2,           0,               331) \
    X(342, PROB,          TXOC_FUNCLIST,  3, 4,           0,               TX_NOEXCEL) \
    X(343, UNKNOWN,       TXOC_FUNCLIST,  0, TX_ANYARGS, 0,               TX_NOEXCEL)
// clang-format on

enum TxOpCode : uint16_t {
#define TX_OPCODE_ENUM(op, name, cls, minArgs, maxArgs, flags, excel) TXOP_##name = op,
    TX_OPCODE_TABLE(TX_OPCODE_ENUM)
#undef TX_OPCODE_ENUM
};

// Excel BIFF function indexes that the Excel import maps to an opcode besides
// the one in the opcode's row (CHITEST and CHIDIST both become CHIDIST).
struct TxExcelAlias {
    uint16_t excelIndex;
    uint16_t opCode;
};
inline constexpr TxExcelAlias kTxExcelAliases[] = {{306, TXOP_CHIDIST}};

// The class an opcode has by its number; the parser's view, which holds for
// opcodes without function too (an opcode 53 in token code parses as a
// function without arguments and fails when run).
constexpr TxOpClass TxGetOpClass(uint16_t op) {
    if (op == 0) return TXOC_OPERAND;
    if (op == 1) return TXOC_JUMP;
    if (op == 2) return TXOC_END;
    if (op == 3) return TXOC_ADDIN;
    if (op == 4) return TXOC_NAME;
    if (op == 5 || op == 6) return TXOC_BRANCH;
    if (op >= 7 && op <= 9) return TXOC_SEPARATOR;
    if (op >= 21 && op <= 35) return TXOC_BINARY;
    if (op >= 41 && op <= 43) return TXOC_PREFIX;
    if (op >= 46 && op <= 59) return TXOC_FUNC0;
    if (op >= 61 && op <= 199) return TXOC_FUNC1;
    if (op >= 201 && op <= 343) return TXOC_FUNCLIST;
    return TXOC_NONE;
}

struct TxOpCodeInfo {
    bool defined = false;           // the opcode has a meaning (a row of the table)
    TxOpClass opClass = TXOC_NONE;  // as TxGetOpClass
    uint8_t minArgs = 0;
    uint8_t maxArgs = 0;
    uint8_t flags = 0;
    uint16_t excelIndex = TX_NOEXCEL;
    const char* enumName = "";  // the enum name without TXOP_, for messages
};

namespace txopcode_detail {
constexpr std::array<TxOpCodeInfo, TX_OPCODE_COUNT> MakeInfoTable() {
    std::array<TxOpCodeInfo, TX_OPCODE_COUNT> t{};
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) t[op].opClass = TxGetOpClass(op);
#define TX_OPCODE_INFO(op, name, cls, minArgs, maxArgs, flags, excel) \
    t[op] = TxOpCodeInfo{true, cls, minArgs, maxArgs, flags, excel, #name};
    TX_OPCODE_TABLE(TX_OPCODE_INFO)
#undef TX_OPCODE_INFO
    return t;
}

constexpr bool ClassesAgree() {
#define TX_OPCODE_CLASS(op, name, cls, minArgs, maxArgs, flags, excel) \
    if (TxGetOpClass(op) != cls || (minArgs) > (maxArgs)) return false;
    TX_OPCODE_TABLE(TX_OPCODE_CLASS)
#undef TX_OPCODE_CLASS
    return true;
}
static_assert(ClassesAgree(), "a row of TX_OPCODE_TABLE has the wrong class or argument range");

// Highest Excel function index the reverse map holds.
constexpr uint16_t kExcelIndexLimit = 512;

constexpr std::array<uint16_t, kExcelIndexLimit> MakeExcelTable() {
    std::array<uint16_t, kExcelIndexLimit> t{};
    for (auto& e : t) e = TXOP_UNKNOWN;
#define TX_OPCODE_EXCEL(op, name, cls, minArgs, maxArgs, flags, excel) \
    if ((excel) != TX_NOEXCEL) t[excel] = op;
    TX_OPCODE_TABLE(TX_OPCODE_EXCEL)
#undef TX_OPCODE_EXCEL
    for (const TxExcelAlias& alias : kTxExcelAliases) t[alias.excelIndex] = alias.opCode;
    return t;
}
}  // namespace txopcode_detail

// Everything the table says about each opcode, indexed by opcode.
inline constexpr std::array<TxOpCodeInfo, TX_OPCODE_COUNT> kTxOpCodeInfo = txopcode_detail::MakeInfoTable();
inline constexpr std::array<uint16_t, txopcode_detail::kExcelIndexLimit> kTxExcelOpCodes =
    txopcode_detail::MakeExcelTable();

// The row answered for opcodes of 344 and more.
inline constexpr TxOpCodeInfo kTxNoOpCodeInfo{};

// The row of an opcode.
constexpr const TxOpCodeInfo& TxGetOpCodeInfo(uint16_t op) {
    return op < TX_OPCODE_COUNT ? kTxOpCodeInfo[op] : kTxNoOpCodeInfo;
}

constexpr bool TxIsOpCodeDefined(uint16_t op) { return TxGetOpCodeInfo(op).defined; }

// A function written with its name: WENN, WAHL and the functions of the three
// function classes, with or without a meaning.
constexpr bool TxIsFunctionOpCode(uint16_t op) {
    TxOpClass c = TxGetOpClass(op);
    return c == TXOC_BRANCH || c == TXOC_FUNC0 || c == TXOC_FUNC1 || c == TXOC_FUNCLIST;
}

// Whether a call of a defined opcode with count arguments is accepted.
constexpr bool TxIsArgCountValid(uint16_t op, uint16_t count) {
    const TxOpCodeInfo& info = TxGetOpCodeInfo(op);
    return info.defined && count >= info.minArgs && count <= info.maxArgs;
}

// The opcode the Excel import writes for a BIFF function index: the mapped
// one, or TXOP_UNKNOWN for every index without a mapping.
constexpr uint16_t TxExcelIndexToOpCode(uint16_t excelIndex) {
    return excelIndex < txopcode_detail::kExcelIndexLimit ? kTxExcelOpCodes[excelIndex] : uint16_t(TXOP_UNKNOWN);
}

// The BIFF function index of an opcode, TX_NOEXCEL when Excel has none.
constexpr uint16_t TxOpCodeToExcelIndex(uint16_t op) { return TxGetOpCodeInfo(op).excelIndex; }
