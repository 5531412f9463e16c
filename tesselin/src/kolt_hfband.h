// The cross-page header and footer detection: a walk over every page before the page loop
// that finds small texts near the top and bottom edges repeating from page to page
// (identical, or with an increasing number such as a page number), and derives the header
// band (the bottom edge of the repeated header) and the footer band (the distance from the
// page bottom to the top of the repeated footer). -1 stands for none.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/unistr.h>

#include "kolt_containers.h"
#include "kolt_text.h"

namespace KOLT_ANALYZER {

class CKOLT_Lib;

// The candidates of one band on one page.
struct KOLT_CandidateGroup {
    struct Candidate {
        std::unique_ptr<CKOLT_Text> text;
        KOLT_Point key; // (vertical position, horizontal position)
    };
    KOLT_PointMap<int> positions;      // key -> index of the candidate
    std::vector<Candidate> candidates; // in the order they were found
    icu::UnicodeString text;           // characters of the kept candidates
    double smallestSize = 10;
    double pageHeight = 0;
};

using KOLT_MatchMap = std::map<icu::UnicodeString, std::vector<int>>;

class KOLT_HeaderFooterDetector {
public:
    explicit KOLT_HeaderFooterDetector(CKOLT_Lib& lib) : m_lib(lib) {}

    // The whole walk; the bands are read afterwards.
    void DetectHeaderFooterBands();
    // 0, or the value that ends the walk: 19 for a page out of range, else the page
    // source's answer to beginning the page.
    int ScanHeaderFooterCandidates(int pageNo);
    // The page's header and footer values from its candidates (horizontal pages).
    std::pair<double, double> ComputePageBands(int pageNo);
    void MatchHeaderFooterCandidates();
    // 0 no match, 1 identical texts, 2 texts that differ by an increasing number.
    int CompareCandidates(KOLT_CandidateGroup& a, KOLT_CandidateGroup& b, int pageNo, bool header, int offset);
    static void AddMatch(const KOLT_CandidateGroup& group, KOLT_MatchMap& map, int pageNo, int kind);

    double HeaderBand() const { return m_headerBand; }
    double FooterBand() const { return m_footerBand; }
    // Per-page values after the walk: page -> (header, footer).
    const std::map<int, std::pair<double, double>>& PageBands() const { return m_pageBands; }

private:
    CKOLT_Lib& m_lib;
    double m_headerBand = -1;
    double m_footerBand = -1;
    std::map<int, KOLT_CandidateGroup> m_header;
    std::map<int, KOLT_CandidateGroup> m_footer;
    std::map<int, std::pair<double, double>> m_pageBands;
    KOLT_MatchMap m_headerMatches;
    KOLT_MatchMap m_footerMatches;
};

} // namespace KOLT_ANALYZER
