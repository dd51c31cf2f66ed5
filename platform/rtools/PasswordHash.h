// Protection passwords as they are kept and stored: never the text itself but
// a salted key derived from it (PBKDF2 with HMAC-SHA-256), in the form
//
//   $pbkdf2-sha256$<iterations>$<salt: 32 hex digits>$<key: 64 hex digits>
//
// The empty password (protection without a password) stays empty.
#pragma once

#include "rtools/String.h"

// The stored form of a password typed by the user, with a fresh random salt;
// the empty String for an empty password (and when no random salt could be
// had, which leaves no password the user could not remove).
String HashPassword(const String& clear);
// True when the String has the stored form above.
bool IsPasswordHash(const String& stored);
// The stored form of a password read from a file: a hash stays, a password
// in the clear (files of older versions) is hashed.
String StoredPassword(const String& loaded);
// True when the typed password derives the stored key. A stored form that is
// empty or not a hash matches nothing, nor does an empty typed password.
bool VerifyPassword(const String& stored, const String& clear);
