// One operator (or one shown string split into several runs) of a page's or form's content that
// the tagged-PDF writer marks: as content of a structure element ("P", "H1" ... "Figure"), or as
// an artifact. The marked-content sequences written around such operators carry the MCIDs.
#pragma once

#include "corvane_tagged_export.h"

#include <QString>

class CORVANE_TAGGED_EXPORT CTagMark {
public:
    // element: index of the structure element the content belongs to, -1 for an artifact;
    // rank: the place of the run in the element's text, which orders the element's content.
    CTagMark(const QString& tag, int pageNo, int strNo, int opeNo, int element, int rank, int left = 0, int bottom = 0,
             int right = 0, int top = 0)
        : m_tag(tag), m_pageNo(pageNo), m_strNo(strNo), m_firstOpeNo(opeNo), m_lastOpeNo(opeNo), m_element(element),
          m_rank(rank), m_left(left), m_bottom(bottom), m_right(right), m_top(top) {}

    QString GetTag() const { return m_tag; }
    int GetPageNo() const { return m_pageNo; }
    int GetStrNo() const { return m_strNo; }
    int GetFirstOpeNo() const { return m_firstOpeNo; }
    int GetLastOpeNo() const { return m_lastOpeNo; }
    int GetElement() const { return m_element; }
    int GetRank() const { return m_rank; }
    // The artifact's box in whole points of PDF user space (zero for content marks).
    int GetLeft() const { return m_left; }
    int GetBottom() const { return m_bottom; }
    int GetRight() const { return m_right; }
    int GetTop() const { return m_top; }
    bool IsArtifact() const { return m_element < 0; }

    void SetLastOpeNo(int opeNo) {
        if (opeNo > m_lastOpeNo) m_lastOpeNo = opeNo;
    }

private:
    QString m_tag;
    int m_pageNo;
    int m_strNo;
    int m_firstOpeNo;
    int m_lastOpeNo;
    int m_element;
    int m_rank;
    int m_left, m_bottom, m_right, m_top;
};
