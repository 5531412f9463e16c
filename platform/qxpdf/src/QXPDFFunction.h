// PDF functions (ISO 32000 7.10): sampled, exponential, stitching and PostScript calculator
// functions, as used by tint transforms. Bounded: nesting depth, sample table size, program
// size and evaluation steps.
#pragma once

#include <memory>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS {

class QXPDFFunction {
public:
    virtual ~QXPDFFunction() = default;
    // Null when the object is not a usable function.
    static std::unique_ptr<QXPDFFunction> create(QPDFObjectHandle object, int depth = 0);
    // An array of 1-output functions taken together (as /Function may be for shadings).
    static std::unique_ptr<QXPDFFunction> createArray(QPDFObjectHandle array, int depth = 0);

    // Evaluates for `in` (clipped to the domain); `out` gets the outputs (clipped to the range).
    void evaluate(const std::vector<float>& in, std::vector<float>& out) const;
    int inputCount() const { return static_cast<int>(m_domain.size() / 2); }
    int outputCount() const { return m_outputs; }

protected:
    virtual void compute(const std::vector<float>& in, std::vector<float>& out) const = 0;
    bool readCommon(QPDFObjectHandle dict);

    std::vector<float> m_domain; // 2 per input
    std::vector<float> m_range;  // 2 per output, may be empty (type 2, 3)
    int m_outputs = 0;
};

} // namespace QXPDFNS
