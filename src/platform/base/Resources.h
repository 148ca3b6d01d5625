#pragma once
// The run-time library's message texts, in one place so they read alike.
#include "String.h"

// Format templates: "%s" is filled in order.
inline constexpr char16_t SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr char16_t SFOpenErrorEx[] = u"Cannot open file \"%s\". %s";
inline constexpr char16_t SFCreateErrorEx[] = u"Cannot create file \"%s\". %s";
inline constexpr char16_t SFormatError[] = u"Format '%s' invalid or incompatible with argument";
// The class library's invalid-path text (its Japanese resources).
inline constexpr char16_t SInvalidCharsInPath[] = u"パスに無効な文字が含まれています";
inline constexpr char16_t SListIndexError[] = u"List index out of bounds (%s)";
