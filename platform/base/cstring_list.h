// The class library's list of strings, CStringList: a CList of CString
// (wide or 8-bit as the program is built) that also takes plain C strings
// wherever it takes an element.
#pragma once

#include "platform/base/clist.h"
#include "platform/base/cstring.h"

class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
