// The module list's column sort and the text it copies to the clipboard:
// plain text handling, callable by the dialog's list commands.
#pragma once

#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// The context of one column sort. The sort column's texts are taken from
// the list before the rows start to move, each row's text at the index the
// row was given as item data, so the comparison never reads the moving list.
struct SortParam {
    std::vector<CString> rowTexts;  // the sort column's text of each row, by item data
    int nColumn;
    BOOL bAscending;
    BOOL bNumeric;
};

// Compares two column texts; negative puts a first.
// - numeric: commas removed, both read by strtol in base 10;
// - otherwise, when both begin with a digit: by their leading numbers, and
//   on equal numbers by what follows them with _mbsicmp;
// - otherwise by _mbsicmp of the whole texts.
// Descending turns each result round. Returns -1, 0 or 1.
int CompareListTexts(const char* a, const char* b, BOOL ascending, BOOL numeric);

// The list's comparison callback: the item data of two rows and a pointer
// to the SortParam.
int CompareListItems(LPARAM first, LPARAM second, LPARAM sortParam);

// The copied text: the headings joined by commas, then "\r\n" and the cells
// of each row joined by commas; no line end after the last line and no
// quoting, so a comma inside a cell is written as it stands.
CString BuildAllContentText(const std::vector<CString>& headings,
                            const std::vector<std::vector<CString>>& rows);
