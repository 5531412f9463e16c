// The cells of a table area from the text of its rows: each row is read across the whole area,
// and each of its words goes whole to the cell that holds most of it.
#pragma once

#include <utility>
#include <vector>

#include <QList>
#include <QString>

#include "gleaner/CGleanerTable.h"

namespace TableCellText {

// A word of a row's text: units [begin, end) and the box around theirs.
struct Word {
    qsizetype begin = 0;
    qsizetype end = 0;
    Tallowin::GleanerRect box;
};

// The words of text (one box per unit): runs of units between white space, every character of
// a spaceless script (CJK) a word of its own.
std::vector<Word> SplitWords(const QString& text, const QList<Tallowin::GleanerRect>& boxes);

// Of the columns [left, right), the one that holds most of box along x; the one whose middle is
// nearest the box's middle when none holds any of it.
int ColumnOf(const Tallowin::GleanerRect& box, const std::vector<std::pair<int, int>>& columns);

// One row as read: its text, boxes and words.
struct RowText {
    QString text;
    QList<Tallowin::GleanerRect> boxes;
    std::vector<Word> words;
};

// A word placed in a cell: the row it was read in and its index among that row's words.
struct Placed {
    int row = 0;
    size_t word = 0;
};

// The text of a cell from its words in order: between two words that followed each other in
// their row the characters between them (white space, with their boxes); between others a
// space with an empty box where one belongs (QXTextJoin).
void BuildCell(const std::vector<RowText>& rows, const std::vector<Placed>& words, Tallowin::GleanerCellText& cell);

} // namespace TableCellText
