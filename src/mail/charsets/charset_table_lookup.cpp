/*
 * Finds the built-in single-byte table of each charset by the code page number it is kept under,
 * and the charset of a given table. The per-charset pointer array is built once. It is filled with
 * the ISO-8859-1 table and then overwritten for each row whose table text::FindSingleByteTable
 * finds.
 */
#include <array>

#include "mail/charsets/charset_tables.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

struct TableRow {
  TMimeCharset charset;
  int codePage;
};

// The charsets with a built-in table and the code page numbers the tables
// are kept under.
constexpr TableRow kTableRows[] = {
    {C::ISO_8859_1, 28591},  {C::ISO_8859_2, 28592},  {C::ISO_8859_3, 28593},
    {C::ISO_8859_4, 28594},  {C::ISO_8859_5, 28595},  {C::ISO_8859_6, 28596},
    {C::ISO_8859_7, 28597},  {C::ISO_8859_8, 28598},  {C::ISO_8859_9, 28599},
    {C::ISO_8859_10, 28600}, {C::ISO_8859_13, 28603}, {C::ISO_8859_14, 28604},
    {C::ISO_8859_15, 28605}, {C::CP1250, 1250},       {C::CP1251, 1251},
    {C::CP1252, 1252},       {C::CP1253, 1253},       {C::CP1254, 1254},
    {C::CP1255, 1255},       {C::CP1256, 1256},       {C::CP1257, 1257},
    {C::CP1258, 1258},       {C::KOI8_R, 20866},      {C::CP895, 895},
    {C::CP852, 852},
};

// The table of each charset, ISO-8859-1's where it has none.
const std::array<const SingleByteTable*, kMimeCharsetCount>& TablesByCharset() {
  static const auto kTables = [] {
    std::array<const SingleByteTable*, kMimeCharsetCount> t{};
    const SingleByteTable* latin1 = text::FindSingleByteTable(28591);
    t.fill(latin1);
    for (const TableRow& row : kTableRows) {
      const SingleByteTable* table = text::FindSingleByteTable(row.codePage);
      // A row whose table is not found keeps the ISO-8859-1 table rather than a null pointer.
      t[static_cast<size_t>(row.charset)] = table != nullptr ? table : latin1;
    }
    return t;
  }();
  return kTables;
}

}  // namespace

const SingleByteTable& TableOf(TMimeCharset charset) {
  const auto ordinal = static_cast<size_t>(charset);
  const auto& tables = TablesByCharset();
  // An ordinal beyond the array falls back to the first slot's table.
  return *tables[ordinal < tables.size() ? ordinal : 0];
}

// Matched by code page number, first row first: a table kept under 1252 gives CP1252, and one kept
// under an unlisted number gives ISO_8859_1.
TMimeCharset CharsetOfTable(const SingleByteTable& table) {
  for (const TableRow& row : kTableRows) {
    if (row.codePage == table.codePage) return row.charset;
  }
  return C::ISO_8859_1;
}

}  // namespace kurno::mime
