#include "XmlEventSource.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include "LibXml2.h"
#include "XmlInputGuard.h"

#include "qxcommon/QXDocument.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXXmlException.h"

namespace QXCommonNS::detail {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// libxml2 once initLibxml has loaded it: no parser starts before.
const LibXml2& xml() {
    static const LibXml2* const loaded = [] {
        std::string unused;
        return loadLibXml2(unused);
    }();
    return *loaded;
}

// libxml2 reports some errors (encoding conversion) through its per-thread generic handler,
// which prints to stderr; while this reader runs they are dropped: its own errors carry them.
void dropMessage(void*, const char*, ...) {}

class QuietLibxml {
public:
    QuietLibxml() : m_func(*xml().genericError()), m_context(*xml().genericErrorContext()) {
        xml().xmlSetGenericErrorFunc(nullptr, dropMessage);
    }
    ~QuietLibxml() { xml().xmlSetGenericErrorFunc(m_context, m_func); }
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlGenericErrorFunc m_func;
    void* m_context;
};

// Without entity substitution libxml2 2.9 hands SAX2 attribute values with every '&' written
// as "&#38;" (its tree builder decodes them later). Whether this libxml2 does so is probed
// once, so that values come out right with either behaviour.
bool attributeAmpersandsStayEncoded() {
    static const bool encoded = [] {
        struct Probe {
            std::string value;
        } probe;
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                                int nbAttributes, int, const xmlChar** attributes) {
            if (nbAttributes > 0)
                static_cast<Probe*>(ctx)->value.assign(reinterpret_cast<const char*>(attributes[3]),
                                                       static_cast<std::size_t>(attributes[4] - attributes[3]));
        };
        static const char doc[] = "<a b='&amp;'/>";
        QuietLibxml quiet;
        xmlParserCtxtPtr ctxt = xml().xmlCreatePushParserCtxt(&sax, &probe, nullptr, 0, nullptr);
        if (!ctxt) return true;
        xml().xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
        xml().xmlParseChunk(ctxt, doc, static_cast<int>(sizeof doc - 1), 1);
        xml().xmlFreeParserCtxt(ctxt);
        return probe.value == "&#38;";
    }();
    return encoded;
}

void initLibxml() {
    std::string error;
    if (!loadLibXml2(error)) throw QXXmlException(QX_XML_INTERNAL, "XML error: " + error);
    static std::once_flag once;
    std::call_once(once, [] {
        xml().xmlInitParser();
        attributeAmpersandsStayEncoded();
    });
}

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

} // namespace

struct XmlEventSource::Impl {
    std::istream* in = nullptr;
    const char* memory = nullptr;
    std::size_t memorySize = 0;
    std::size_t memoryPos = 0;

    xmlParserCtxtPtr ctxt = nullptr;
    std::deque<XmlEvent> queue;
    std::string text;
    int textLine = 0;
    int depth = 0;
    bool finished = false;
    bool failed = false;
    std::string error;
    QXXmlErrorCode errorCode = QX_XML_MALFORMED;
    int errorLine = 0;
    int errorColumn = 0;
    bool decodeAmpersands = false;
    std::unordered_map<std::string, QXName, NameHash, std::equal_to<>> names;
    std::vector<char> chunk;
    XmlInputGuard guard;

    ~Impl() {
        if (!ctxt) return;
        // libxml2 keeps DTD declarations in a document of its own even for SAX parsing.
        if (ctxt->myDoc) xml().xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        xml().xmlFreeParserCtxt(ctxt);
    }

    int line() const { return ctxt ? xml().xmlSAX2GetLineNumber(ctxt) : 0; }

    void fail(const std::string& message, int atLine = -1, int atColumn = 0, QXXmlErrorCode code = QX_XML_MALFORMED) {
        if (!failed) {
            failed = true;
            error = message;
            errorCode = code;
            errorLine = atLine >= 0 ? atLine : line();
            errorColumn = atColumn;
        }
        if (ctxt) xml().xmlStopParser(ctxt);
    }

    QXName name(const xmlChar* s) {
        std::string_view v = view(s);
        if (v.empty()) return {};
        auto it = names.find(v);
        if (it != names.end()) return it->second;
        QXName n(fromUTF8(v));
        names.emplace(std::string(v), n);
        return n;
    }

    // Attribute values, namespace declarations among them, as libxml2 hands them over: with
    // '&' still written "&#38;" where attributeAmpersandsStayEncoded() says so.
    std::string decoded(std::string_view v) const {
        std::string out;
        if (!decodeAmpersands || v.find('&') == std::string_view::npos) return out.assign(v);
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size();) {
            if (v.compare(i, 5, "&#38;") == 0) {
                out += '&';
                i += 5;
            } else {
                out += v[i++];
            }
        }
        return out;
    }

    icu::UnicodeString attributeValue(const xmlChar* begin, const xmlChar* end) {
        return fromUTF8(decoded(std::string_view(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin))));
    }

    // A namespace name: it comes from a declaration's value, so it is encoded like one.
    QXName uriName(const xmlChar* s) {
        std::string_view v = view(s);
        if (!decodeAmpersands || v.find('&') == std::string_view::npos) return name(s);
        return QXName(fromUTF8(decoded(v)));
    }

    void flushText() {
        if (text.empty()) return;
        XmlEvent e;
        e.kind = XmlEvent::Text;
        e.text = fromUTF8(text);
        e.line = textLine;
        text.clear();
        queue.push_back(std::move(e));
    }

    bool inSubset() const { return ctxt && ctxt->inSubset != 0; }

    // Callbacks. None may throw through libxml2: failures stop the parser instead.
    template <class F>
    void guarded(F&& f) {
        if (failed) return;
        try {
            f();
        } catch (const std::bad_alloc&) {
            fail("out of memory while reading XML", -1, 0, QX_XML_TOO_LARGE);
        } catch (...) {
            fail("internal error while reading XML", -1, 0, QX_XML_INTERNAL);
        }
    }

    static Impl* self(void* ctx) { return static_cast<Impl*>(ctx); }

    static void onStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int,
                               const xmlChar** attributes) {
        Impl* m = self(ctx);
        m->guarded([&] {
            if (++m->depth > QXDocument::MAX_DEPTH) {
                m->fail("elements are nested deeper than " + std::to_string(QXDocument::MAX_DEPTH) + " levels", -1, 0,
                        QX_XML_TOO_LARGE);
                return;
            }
            m->flushText();
            XmlEvent e;
            e.kind = XmlEvent::StartElement;
            e.line = m->line();
            e.localName = m->name(localName);
            e.prefix = m->name(prefix);
            e.namespaceURI = m->uriName(uri);
            e.declarations.reserve(static_cast<std::size_t>(nbNamespaces));
            for (int i = 0; i < nbNamespaces; ++i)
                e.declarations.push_back({m->name(namespaces[2 * i]), fromUTF8(m->decoded(view(namespaces[2 * i + 1])))});
            e.attributes.reserve(static_cast<std::size_t>(nbAttributes));
            for (int i = 0; i < nbAttributes; ++i) {
                const xmlChar** a = attributes + 5 * i;
                e.attributes.push_back({m->uriName(a[2]), m->name(a[1]), m->name(a[0]), m->attributeValue(a[3], a[4])});
            }
            m->queue.push_back(std::move(e));
        });
    }

    static void onEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
        Impl* m = self(ctx);
        m->guarded([&] {
            m->flushText();
            --m->depth;
            XmlEvent e;
            e.kind = XmlEvent::EndElement;
            e.line = m->line();
            e.localName = m->name(localName);
            e.prefix = m->name(prefix);
            e.namespaceURI = m->uriName(uri);
            m->queue.push_back(std::move(e));
        });
    }

    static void onCharacters(void* ctx, const xmlChar* ch, int len) {
        Impl* m = self(ctx);
        m->guarded([&] {
            if (m->inSubset() || len <= 0) return;
            if (m->text.empty()) m->textLine = m->line();
            m->text.append(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
        });
    }

    static void onComment(void* ctx, const xmlChar* value) {
        Impl* m = self(ctx);
        m->guarded([&] {
            if (m->inSubset()) return;
            m->flushText();
            XmlEvent e;
            e.kind = XmlEvent::Comment;
            e.line = m->line();
            e.text = fromUTF8(view(value));
            m->queue.push_back(std::move(e));
        });
    }

    static void onProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
        Impl* m = self(ctx);
        m->guarded([&] {
            if (m->inSubset()) return;
            m->flushText();
            XmlEvent e;
            e.kind = XmlEvent::ProcessingInstruction;
            e.line = m->line();
            e.localName = m->name(target);
            e.text = fromUTF8(view(data));
            m->queue.push_back(std::move(e));
        });
    }

    // Entities are what billion-laughs and external-entity attacks are made of; no file this
    // library reads needs them, so declaring or using one is an error.
    static void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
        self(ctx)->fail("entity declarations are not allowed (\"" + std::string(view(name)) + "\")");
    }
    static void onUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*,
                                     const xmlChar*) {
        self(ctx)->fail("entity declarations are not allowed (\"" + std::string(view(name)) + "\")");
    }
    static void onReference(void* ctx, const xmlChar* name) {
        self(ctx)->fail("entity references are not allowed (\"&" + std::string(view(name)) + ";\")");
    }
    static xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name) {
        // Predefined entities never reach here; anything else is undeclared.
        self(ctx)->fail("entity references are not allowed (\"&" + std::string(view(name)) + ";\")");
        return nullptr;
    }
    static xmlParserInputPtr onResolveEntity(void* ctx, const xmlChar*, const xmlChar* systemId) {
        self(ctx)->fail("external resources are not loaded (\"" + std::string(view(systemId)) + "\")");
        return nullptr;
    }

#if LIBXML_VERSION >= 21200
    using ErrorPtr = const xmlError*;
#else
    using ErrorPtr = xmlErrorPtr;
#endif
    static void onError(void* ctx, ErrorPtr err) {
        if (!err || err->level < XML_ERR_ERROR) return; // warnings do not stop a document
        Impl* m = self(ctx);
        std::string message = err->message ? err->message : "malformed XML";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        m->fail(message, err->line, err->int2);
    }

    void start(const char* first, int firstSize) {
        initLibxml();
        decodeAmpersands = attributeAmpersandsStayEncoded();
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = onStartElement;
        sax.endElementNs = onEndElement;
        sax.characters = onCharacters;
        sax.cdataBlock = onCharacters;
        sax.ignorableWhitespace = onCharacters;
        sax.comment = onComment;
        sax.processingInstruction = onProcessingInstruction;
        sax.entityDecl = onEntityDecl;
        sax.unparsedEntityDecl = onUnparsedEntityDecl;
        sax.reference = onReference;
        sax.getEntity = onGetEntity;
        sax.getParameterEntity = onGetEntity;
        sax.resolveEntity = onResolveEntity;
        sax.serror = onError;
        ctxt = xml().xmlCreatePushParserCtxt(&sax, this, first, firstSize, nullptr);
        if (!ctxt) throw std::bad_alloc();
        // No DTD loading, no entity substitution, no network; libxml2's own size limits stay on.
        xml().xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    }

    // Reads the next chunk of input; 0 at the end.
    std::size_t read(char* buffer, std::size_t capacity) {
        if (in) {
            if (!*in) return 0;
            in->read(buffer, static_cast<std::streamsize>(capacity));
            std::streamsize got = in->gcount();
            if (in->bad()) fail("the XML input could not be read", 0, 0, QX_XML_UNREADABLE);
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        std::size_t n = std::min(capacity, memorySize - memoryPos);
        if (n) std::memcpy(buffer, memory + memoryPos, n);
        memoryPos += n;
        return n;
    }

    void feed() {
        QuietLibxml quiet;
        chunk.resize(kChunkSize);
        std::size_t n = read(chunk.data(), chunk.size());
        if (failed) return;
        std::string refused;
        int refusedLine = 0;
        if (n > 0 && !guard.scan(chunk.data(), n, refused, refusedLine)) {
            fail(refused, refusedLine);
            return;
        }
        int rc;
        if (!ctxt && n == 0) {
            fail("the XML input is empty", 0);
            return;
        }
        if (!ctxt) {
            // The first bytes tell libxml2 the encoding.
            int head = static_cast<int>(std::min<std::size_t>(n, 4));
            start(chunk.data(), head);
            rc = n > static_cast<std::size_t>(head)
                     ? xml().xmlParseChunk(ctxt, chunk.data() + head, static_cast<int>(n) - head, 0)
                     : 0;
        } else if (n == 0) {
            rc = xml().xmlParseChunk(ctxt, nullptr, 0, 1);
            finished = true;
        } else {
            rc = xml().xmlParseChunk(ctxt, chunk.data(), static_cast<int>(n), 0);
        }
        if (rc != 0 && !failed) {
            const xmlError* err = xml().xmlCtxtGetLastError(ctxt);
            std::string message = err && err->message ? err->message : "malformed XML";
            while (!message.empty() && message.back() == '\n') message.pop_back();
            fail(message, err ? err->line : line(), err ? err->int2 : 0);
        }
        if (finished && !failed) flushText();
    }
};

XmlEventSource::XmlEventSource(std::istream& in) : m(std::make_unique<Impl>()) { m->in = &in; }

XmlEventSource::XmlEventSource(const char* data, std::size_t size) : m(std::make_unique<Impl>()) {
    m->memory = data;
    m->memorySize = data ? size : 0;
}

XmlEventSource::~XmlEventSource() = default;

bool XmlEventSource::next(XmlEvent& event) {
    while (m->queue.empty()) {
        if (m->failed) {
            std::string where = m->errorLine > 0 ? "line " + std::to_string(m->errorLine) + ": " : "";
            throw QXXmlException(m->errorCode, "XML error: " + where + m->error, m->errorLine, m->errorColumn);
        }
        if (m->finished) return false;
        m->feed();
    }
    event = std::move(m->queue.front());
    m->queue.pop_front();
    return true;
}

int XmlEventSource::getLineNumber() const { return m->line(); }

} // namespace QXCommonNS::detail
