// A small assembler from text to p-code image, so that the run time, the
// disassembler and damaged images can be tested and measured without the
// compiler. One instruction or directive per line; ';' starts a comment.
//
//   label:                       a code offset (also "label: INSTR ...")
//   MNEMONIC operands            the disassembler's mnemonics
//   .name Text / .comment Text   the module's name and comment
//   .src Text                    appends a source line
//   .option 0|1                  Option Base
//   .public Name [Type [first last]]   a public starting at the next instruction
//   .pool Owner Scope            a symbol pool (Owner a name or 0; Scope
//                                global, module, local, param, element)
//   .sym Name [Type [length]]    a symbol of the last pool
//
// Operands by kind: "text" a string number (interned in the order met),
// #n a raw string number; numbers decimal, negative or 0x hex; a data type
// by name ("Integer") or number; a code offset by label or number; 'c' a
// character; a variable reference as scope letter G M L P E, the symbol
// number, an optional '!' (ByVal copy) and '()' (array), then the wanted
// type: "STORE L0 Integer", "LOAD P1!() Variant"; CASEIS a comparison
// mnemonic and a label.
#pragma once

#include "basic/MdImage.h"
#include "rtools/String.h"

// False with a message ("Zeile 3: ...") when the text does not assemble.
bool MdAssemble(const char* text, MDIMAGE& image, String& error);
