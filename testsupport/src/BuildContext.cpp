/*
 * Builds the QPDF document that the builder's recorded requests are written into. The constructor
 * makes an empty indirect page dictionary per requested page and a placeholder per requested
 * object, so a reference has an object number before its target has content. Raw PDF text passes
 * through token resolution, which turns page and ref tokens into indirect references, and then
 * through a strict parse that turns warnings into errors. Merging and resource building rest on
 * that path, and failures found here are thrown as std::runtime_error naming the piece of input at
 * fault.
 */
#include "BuildContext.h"

#include <cmath>
#include <stdexcept>

namespace testsupport {

namespace {

std::runtime_error error(std::string_view what, const std::string& message) {
    return std::runtime_error("PdfBuilder: " + std::string(what) + ": " + message);
}

} // namespace

// Only a reference to the state is kept, so the state must outlive this context. The placeholders
// are made once, here; pages or objects added to the state afterwards have none, and object() and
// page() throw for them.
BuildContext::BuildContext(const PdfBuilder::Impl& state) : state_(state) {
    pdf_.setSuppressWarnings(true); // parse warnings become exceptions, see parseChecked
    pdf_.emptyPDF();
    for (std::size_t i = 0; i < state_.pages.size(); ++i)
        pages_.push_back(pdf_.makeIndirectObject(QPDFObjectHandle::newDictionary()));
    for (std::size_t i = 0; i < state_.objects.size(); ++i)
        objects_.push_back(shellFor(state_.objects[i], static_cast<int>(i) + 1));
}

// The placeholder must already have the right kind, because other objects may hold it before it is
// filled. An empty request becomes an indirect null, so references to it still resolve.
QPDFObjectHandle BuildContext::shellFor(const ObjectRequest& request, int id) {
    if (std::holds_alternative<std::monostate>(request))
        return pdf_.makeIndirectObject(QPDFObjectHandle::newNull());
    if (std::holds_alternative<Image>(request) || std::holds_alternative<Form>(request) ||
        std::holds_alternative<RawStream>(request))
        return QPDFObjectHandle::newStream(&pdf_);
    if (auto* raw = std::get_if<RawObject>(&request)) {
        // The kind of a raw object decides its placeholder; references are not resolvable yet,
        // so parse a copy with every token blanked out.
        std::string blank = raw->text;
        // The search resumes at the replacement, which has no braces, so the loop moves on:
        // "[{{ref:2}} 5]" becomes "[null 5]" and probes as an array.
        for (std::size_t at = blank.find("{{"); at != std::string::npos; at = blank.find("{{", at)) {
            std::size_t end = blank.find("}}", at);
            if (end == std::string::npos)
                break;
            blank.replace(at, end + 2 - at, "null");
        }
        QPDFObjectHandle probe = parseChecked(blank, "object " + std::to_string(id));
        if (probe.isArray())
            return pdf_.makeIndirectObject(QPDFObjectHandle::newArray());
        if (probe.isDictionary())
            return pdf_.makeIndirectObject(QPDFObjectHandle::newDictionary());
        // A scalar such as a number or name already has its value here. Text that is a lone token
        // probes as null.
        return pdf_.makeIndirectObject(probe);
    }
    return pdf_.makeIndirectObject(QPDFObjectHandle::newDictionary());
}

QPDFObjectHandle BuildContext::object(Ref ref) {
    // Ids count from 1, so Ref 1 is objects_[0]. Testing for less than 1 first keeps a negative id
    // from wrapping to a huge size_t.
    if (ref.id < 1 || static_cast<std::size_t>(ref.id) > objects_.size())
        throw error("reference", "Ref " + std::to_string(ref.id) + " was not made by this builder");
    return objects_[ref.id - 1];
}

QPDFObjectHandle BuildContext::page(int pageNo) {
    if (pageNo < 1 || static_cast<std::size_t>(pageNo) > pages_.size())
        throw error("page reference", "no page " + std::to_string(pageNo));
    return pages_[pageNo - 1];
}

// If page 1 is object 3 0, "[{{page:1}} /Fit]" becomes "[ 3 0 R  /Fit]". Text outside the tokens
// is copied unchanged.
std::string BuildContext::resolveTokens(std::string_view raw, std::string_view what) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = raw.find("{{", pos);
        if (at == std::string_view::npos) {
            out.append(raw.substr(pos));
            return out;
        }
        std::size_t end = raw.find("}}", at);
        if (end == std::string_view::npos)
            throw error(what, "unterminated {{ token");
        out.append(raw.substr(pos, at - pos));
        std::string_view token = raw.substr(at + 2, end - at - 2);
        std::size_t colon = token.find(':');
        if (colon == std::string_view::npos)
            throw error(what, "bad token {{" + std::string(token) + "}}");
        std::string kind(token.substr(0, colon));
        int number = 0;
        try {
            // std::stoi throws for text that does not start with a number and for one too large
            // for int; both end as the same bad token error.
            number = std::stoi(std::string(token.substr(colon + 1)));
        } catch (std::exception&) {
            throw error(what, "bad token {{" + std::string(token) + "}}");
        }
        QPDFObjectHandle target;
        if (kind == "page")
            target = page(number);
        else if (kind == "ref")
            target = object(Ref{number});
        else
            throw error(what, "bad token {{" + std::string(token) + "}}");
        // The spaces on both sides keep the reference from running into neighbouring digits or
        // names.
        out += ' ';
        out += target.getObjGen().unparse(' ');
        out += " R ";
        pos = end + 2;
    }
}

QPDFObjectHandle BuildContext::parse(std::string_view raw, std::string_view what) {
    return parseChecked(resolveTokens(raw, what), what);
}

QPDFObjectHandle BuildContext::parseChecked(const std::string& text, std::string_view what) {
    // QPDF repairs some syntax errors with only a warning (an unclosed array becomes null);
    // a fixture with a typo must fail instead.
    pdf_.getWarnings();
    QPDFObjectHandle value;
    try {
        // Passing the document lets "3 0 R" in the text resolve to an object of this file.
        value = QPDFObjectHandle::parse(&pdf_, text, std::string(what));
    } catch (std::exception& e) {
        throw error(what, e.what());
    }
    // getWarnings also empties the list, and it was emptied before the parse, so whatever is here
    // comes from this text.
    auto warnings = pdf_.getWarnings();
    if (!warnings.empty())
        throw error(what, warnings.front().what());
    return value;
}

void BuildContext::merge(QPDFObjectHandle dict, std::string_view rawDictionary,
                         std::string_view what) {
    if (rawDictionary.empty())
        return;
    QPDFObjectHandle extra = parse(rawDictionary, what);
    if (!extra.isDictionary())
        throw error(what, "not a dictionary");
    merge(dict, extra);
}

// Handles share their object, so the caller's dictionary changes although dict is passed by value.
// The merge is one level deep: a nested dictionary replaces the old one whole.
void BuildContext::merge(QPDFObjectHandle dict, QPDFObjectHandle extra) {
    // getDictAsMap, unlike ditems, keeps keys whose value is null.
    for (auto const& [key, value] : extra.getDictAsMap()) {
        QPDFObjectHandle v = value;
        if (v.isNull())
            dict.removeKey(key);
        else
            dict.replaceKey(key, v);
    }
}

// Single entries go in first and merged texts after them in order, so a merged text wins over an
// entry of the same name.
QPDFObjectHandle BuildContext::resources(const Resources& resources) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (const auto& entry : resources.entries) {
        std::string category = "/" + entry.category;
        if (!dict.hasKey(category) || !dict.getKey(category).isDictionary())
            dict.replaceKey(category, QPDFObjectHandle::newDictionary());
        QPDFObjectHandle value = entry.value.ref
                                     ? object(entry.value.ref)
                                     : parse(entry.value.raw, "resource /" + entry.name);
        dict.getKey(category).replaceKey("/" + entry.name, value);
    }
    for (const auto& raw : resources.merges) {
        QPDFObjectHandle extra = parse(raw, "resources");
        if (!extra.isDictionary())
            throw error("resources", "merged text is not a dictionary");
        for (auto const& [key, value] : extra.getDictAsMap()) {
            // A missing key reads as null, so a new category falls through to the plain replace.
            // With /Font holding F1, merging "<< /Font << /F2 ... >> >>" keeps both fonts, while
            // "<< /Font null >>" drops the category.
            QPDFObjectHandle existing = dict.getKey(key);
            QPDFObjectHandle incoming = value;
            if (existing.isDictionary() && incoming.isDictionary())
                merge(existing, incoming); // category by category: /ExtGState adds to /ExtGState
            else if (incoming.isNull())
                dict.removeKey(key);
            else
                dict.replaceKey(key, incoming);
        }
    }
    return dict;
}

QPDFObjectHandle BuildContext::documentResources() {
    // Built on first use and kept, so every caller shares one indirect object.
    if (!documentResources_.isInitialized())
        documentResources_ = pdf_.makeIndirectObject(resources(state_.resources));
    return documentResources_;
}

QPDFObjectHandle BuildContext::newStream(const std::string& data) {
    return QPDFObjectHandle::newStream(&pdf_, data);
}

QPDFObjectHandle BuildContext::newEncodedStream(const std::string& data, const std::string& filter) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf_);
    // The data is stored as given and the filter only labels it; the null means no decode
    // parameters.
    stream.replaceStreamData(data, QPDFObjectHandle::newName(filter),
                             QPDFObjectHandle::newNull());
    return stream;
}

QPDFObjectHandle BuildContext::rect(const Rect& r) {
    return numbers({r.x0, r.y0, r.x1, r.y1});
}

QPDFObjectHandle BuildContext::number(double v) {
    // Below 1e15 a double holds whole numbers exactly and the cast fits a long long. So 595.0 is
    // written as 595, and 1/3 as 0.3333 with the four decimals below.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QPDFObjectHandle::newInteger(static_cast<long long>(v));
    return QPDFObjectHandle::newReal(v, 4, true);
}

QPDFObjectHandle BuildContext::numbers(const std::vector<double>& values) {
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (double v : values)
        array.appendItem(number(v));
    return array;
}

} // namespace testsupport
