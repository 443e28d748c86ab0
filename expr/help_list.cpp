/*
 * Holds the lines of the formula help list and turns a chosen line into an edit of the formula. A
 * line is display text and data at once: insert_help_choice has help_insertion take the part
 * before the first blank, splices it in at the cursor and returns the new text with the cursor
 * behind it. A new line must therefore have a blank right after the text to insert, and none
 * inside it. The array takes its size from kHelpLineCount: a line too many does not compile, while
 * one too few leaves an empty view at the end.
 */
#include "expr/help_list.h"

#include <algorithm>

namespace qb::expr {

// clang-format off
const std::array<std::string_view, kHelpLineCount> kHelpLines = {
    "+        -- add/concatenate",
    "-        -- subtract/concat. & trim",
    "*        -- multiply",
    "/        -- divide",
    "$        -- found in; posn = pattern $ string",
    "=        -- equal to",
    "#        -- not-equal to",
    "<>       -- not-equal to",
    "<        -- less than",
    "<=       -- less than or equal to",
    ">        -- greater than",
    ">=       -- greater than or equal to",
    ".AND.    -- logical AND",
    ".OR.     -- logical OR",
    ".NOT.    -- logical NOT",
    "ABS(     -- absolute value; n=ABS(n)",
    "ASC(     -- ASCII value; n=ASC(c)",
    "AT(      -- posn of c1 in c2; n=AT(c1,c2)",
    "BOF()    -- True if at start; l=BOF()",
    "CDATE(   -- date in char YYYYMMDD format;  c=CDATE(d)",
    "CDOW(    -- weekday name; c=CDOW(d)",
    "CHR(     -- convert n to char; c=CHR(n)",
    "CMONTH(  -- month name;  c=CMONTH(d)",
    "CTOD(    -- date from char; d=CTOD(c)",
    "DATE(    -- current date; d=DATE()",
    "DAY(     -- day of month; n=DAY(d)",
    "DBF()    -- database name; c=DBF()",
    "DELETED() -- True if rec. deleted;  l=DELETED()",
    "DOW(     -- get day (Sunday=1); n=DOW(d)",
    "DTOC(    -- date to char;  c=DTOC(d)",
    "EOF()    -- True if last rec.; l=EOF()",
    "EXP(     -- exponential e ** x;  n=EXP(n)",
    "FIELD(   -- field name; c=FIELD(n)",
    "F_UPPER( -- capitalize 1st letter; c=F_UPPER(c)",
    "IF(      -- if l TRUE, a else b; x=IF(l,a,b)",
    "IIF(     -- if l TRUE, a else b; x=IIF(l,a,b)",
    "INT(     -- truncates; n=INT(n)",
    "INVERT(  -- reverse sort order; x=INVERT(x)",
    "ISALPHA( -- True if c alpha; l=ISALPHA(c)",
    "ISBLANK( -- True if c blank; l=ISBLANK(c)",
    "ISLOWER( -- True if c lower; l=ISLOWER(c)",
    "ISUPPER( -- True if c upper; l=ISUPPER(c)",
    "LEFT(    -- left n chars; c=LEFT(c,n)",
    "LEN(     -- len of char expr; n=LEN(c)",
    "LOG(     -- natural log (base e);  n=LOG(n)",
    "LOWER(   -- to lower case;  c=LOWER(c)",
    "LTRIM(   -- remove leading blanks; c=LTRIM(c)",
    "MAX(     -- max of n1,n2; n=MAX(n1,n2)",
    "MIN(     -- min of n1,n2; n=MIN(n1,n2)",
    "MOD(     -- int. remainder;  n=MOD(dividend,divisor)",
    "MONTH(   -- month; n=MONTH(d)",
    "RAND()   -- random number (0..1);  n=RAND()",
    "RECCOUNT() -- number of records; n=RECCOUNT()",
    "RECNO()  -- record number; n=RECNO()",
    "RECSIZE() -- record size; n=RECSIZE()",
    "REPLICATE(  -- duplicates char expr; c=REPLICATE(c,n)",
    "RIGHT(   -- rightmost n chars; c=RIGHT(c,n)",
    "ROUND(   -- rounds n;  n=ROUND(n,nm.places)",
    "RTRIM(   -- remove trailing blanks;  c=RTRIM(c)",
    "SPACE(   -- n spaces; c=SPACE(n)",
    "SQRT(    -- square root; n=SQRT(n)",
    "STR(     -- num. to char; c=STR(n[,len [,nm.places]])",
    "STUFF(   -- c1 <- c2; c=STUFF(c1,start,del_cnt,c2)",
    "SUBSTR(  -- substring; c=SUBSTR(c,start [,len])",
    "TIME(    -- current time; c=TIME()",
    "TRIM(    -- remove trailing blanks; c=TRIM(c)",
    "UPPER(   -- to upper case; c=UPPER(c)",
    "VAL(     -- char to num; n=VAL(c)",
    "WORD(    -- word n of c; c=WORD(c,n)",
    "W_UPPER( -- 1st of ea word to upper; c=W_UPPER(c)",
    "YEAR(    -- year; n=YEAR(d)",
    "ZBLANK(  -- num to char, blank if 0; c=ZBLANK(n)",
};
// clang-format on

std::string_view help_insertion(std::string_view line) {
    // A line without a blank is returned whole, since find then gives npos and substr takes
    // everything. The result points into line and lives no longer than its characters.
    return line.substr(0, line.find(' '));
}

// Builds a new string and leaves formula as it was. Choosing the ABS line with "AMOUNT" and cursor
// 0 gives "ABS(AMOUNT" and cursor 4, ready for typing the argument.
FormulaEdit insert_help_choice(std::string_view formula, std::size_t cursor,
                               std::string_view line) {
    // Must come before the substr calls, which throw when the start lies beyond the end.
    cursor = std::min(cursor, formula.size());
    std::string_view inserted = help_insertion(line);
    std::string text(formula.substr(0, cursor));
    text += inserted;
    text += formula.substr(cursor);
    // The cut takes characters from the end of the formula, not from the insertion: "ABS(" put in
    // at the start of a full 255-character formula pushes out its last four characters.
    if (text.size() > kMaxFormulaText) text.resize(kMaxFormulaText);
    // The cut can fall inside the insertion, so the cursor is held to the text: "LTRIM(" at the
    // end of 254 characters would put it at 260, and it becomes 255.
    return {text, std::min(cursor + inserted.size(), text.size())};
}

}  // namespace qb::expr
