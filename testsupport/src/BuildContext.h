// The document being built: QPDF, the objects behind Refs and pages, raw-text parsing.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <string_view>
#include <vector>

#include "BuilderState.h"

namespace testsupport {

class BuildContext {
public:
    explicit BuildContext(const PdfBuilder::Impl& state);

    QPDF& pdf() { return pdf_; }
    const PdfBuilder::Impl& state() const { return state_; }

    // Placeholders made up front so that objects and pages can refer to each other in any order.
    QPDFObjectHandle object(Ref ref);
    QPDFObjectHandle page(int pageNo); // 1-based
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // Raw PDF text with {{page:N}} and {{ref:N}} resolved; `what` names it in errors.
    QPDFObjectHandle parse(std::string_view raw, std::string_view what);
    // Copies the keys of a raw dictionary into dict, replacing what is there; null removes a key.
    void merge(QPDFObjectHandle dict, std::string_view rawDictionary, std::string_view what);

    QPDFObjectHandle resources(const Resources& resources);
    QPDFObjectHandle documentResources();

    // A new stream holding data unfiltered (the writer compresses it when asked to).
    QPDFObjectHandle newStream(const std::string& data);
    // An indirect stream with data already encoded by filter (e.g. "/DCTDecode").
    QPDFObjectHandle newEncodedStream(const std::string& data, const std::string& filter);

    static QPDFObjectHandle number(double value); // an integer when it is one
    static QPDFObjectHandle rect(const Rect& r);
    static QPDFObjectHandle numbers(const std::vector<double>& values);

private:
    static void merge(QPDFObjectHandle dict, QPDFObjectHandle extra);
    QPDFObjectHandle parseChecked(const std::string& text, std::string_view what);
    std::string resolveTokens(std::string_view raw, std::string_view what);
    QPDFObjectHandle shellFor(const ObjectRequest& request, int id);

    const PdfBuilder::Impl& state_;
    QPDF pdf_;
    std::vector<QPDFObjectHandle> objects_;
    std::vector<QPDFObjectHandle> pages_;
    QPDFObjectHandle documentResources_;
};

} // namespace testsupport
