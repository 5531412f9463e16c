// XMP properties: only properties of the predefined schemas, or of schemas that the packet
// describes in a PDF/A extension schema, each in the form its value type asks for. Fix runs
// remove what validate runs report, except a Dublin Core property of the wrong form, which
// stays (and is reported).
#include <map>
#include <set>

#include "Metadata.h"
#include "QXPDFFixdUpPDF.h"
#include "XmpNames.h"
#include "XmpSchemas.h"
#include "qxcommon/QXAttr.h"

namespace QXPDFFixUpNS {

using QXCommonNS::QXDocument;
using QXCommonNS::QXElement;
using QXCommonNS::QXNode;
using QXCommonNS::QXPtr;
using icu::UnicodeString;

namespace {

// Matches by namespace URI and local name, so the prefix a packet uses does not matter. Testing
// the node type first keeps text and comment nodes from matching.
bool is(const QXNode& n, const char16_t* ns, const char16_t* local) {
    return n.getNodeType() == QXNode::ELEMENT_NODE && n.getNamespaceURI().toString() == ns &&
           n.getLocalName().toString() == local;
}

bool isResource(const QXElement& e) {
    QXCommonNS::QXValue v = e.getAttributeNS(UnicodeString(xmpns::RDF), UnicodeString(u"parseType"));
    return !v.isNull() && v.toString() == u"Resource";
}

// The fields of a structure value: the children of an element with rdf:parseType="Resource",
// or of the rdf:Description it holds.
QXPtr<QXElement> structureOf(const QXPtr<QXElement>& e) {
    // The rdf:Description is unwrapped only when it is the sole child element. Otherwise the
    // element itself is returned, so callers get a structure they can pass to fieldsFit() without
    // a null test.
    QXPtr<QXElement> first = e->getFirstChildElement();
    if (first && is(*first, xmpns::RDF, u"Description") && !first->getNextSiblingElement()) return first;
    return e;
}

// Returns the first match, or null if the field is absent. readExtensionSchemas() dereferences the
// result unchecked for required fields only, and only after fieldsFit() has proved them present;
// optional fields are tested for null.
QXPtr<QXElement> field(const QXPtr<QXElement>& structure, const char16_t* ns, const char16_t* local) {
    for (auto c = structure->getFirstChildElement(); c; c = c->getNextSiblingElement())
        if (is(*c, ns, local)) return c;
    return nullptr;
}

// Reads the rdf:li elements of the first child element, whatever that container is called;
// containerIs() or valueFits() checks its name. A null property or a missing container gives an
// empty list.
std::vector<QXPtr<QXElement>> items(const QXPtr<QXElement>& property) {
    std::vector<QXPtr<QXElement>> out;
    if (!property) return out;
    auto container = property->getFirstChildElement();
    if (!container) return out;
    for (auto li = container->getFirstChildElement(); li; li = li->getNextSiblingElement())
        if (is(*li, xmpns::RDF, u"li")) out.push_back(li);
    return out;
}

// The schemas a packet describes: namespace URI to property names. An extension schema that
// lacks a required field, holds a field of another schema, names its fields with other prefixes
// or uses a value type nobody defines describes nothing and makes the packet malformed.
struct ExtensionSchemas {
    std::map<UnicodeString, std::set<UnicodeString>> properties;
    bool malformed = false;
};

struct FieldRule {
    const char16_t* ns;
    const char16_t* prefix;
    std::vector<const char16_t*> required, optional;
};

// A schema may leave out both its property list and its type list; it then describes no properties
// but is still well formed.
const FieldRule kSchemaFields{xmpns::PDFA_SCHEMA, u"pdfaSchema", {u"schema", u"namespaceURI", u"prefix"}, {u"property", u"valueType"}};
const FieldRule kPropertyFields{xmpns::PDFA_PROPERTY, u"pdfaProperty", {u"name", u"valueType", u"category", u"description"}, {}};
const FieldRule kTypeFields{xmpns::PDFA_TYPE, u"pdfaType", {u"type", u"namespaceURI", u"prefix", u"description"}, {u"field"}};
const FieldRule kFieldFields{xmpns::PDFA_FIELD, u"pdfaField", {u"name", u"valueType", u"description"}, {}};

// Every child of a structure is a field of the rule, with the rule's prefix, and every required
// field is there.
bool fieldsFit(const QXPtr<QXElement>& structure, const FieldRule& rule) {
    // Being a set, this ignores repeats: a field written twice still fits, and field() later reads
    // the first one.
    std::set<UnicodeString> seen;
    for (auto c = structure->getFirstChildElement(); c; c = c->getNextSiblingElement()) {
        if (c->getNamespaceURI().toString() != rule.ns || c->getPrefix().toString() != rule.prefix) return false;
        const UnicodeString local = c->getLocalName().toString();
        bool known = false;
        for (const char16_t* f : rule.required) known = known || local == f;
        for (const char16_t* f : rule.optional) known = known || local == f;
        if (!known) return false;
        seen.insert(local);
    }
    for (const char16_t* f : rule.required)
        if (!seen.count(f)) return false;
    return true;
}

bool containerIs(const QXPtr<QXElement>& property, const char16_t* name) {
    auto c = property ? property->getFirstChildElement() : nullptr;
    return c && is(*c, xmpns::RDF, name);
}

// A value type an extension may name: the XMP types, arrays and choices of them, and the types
// the packet defines.
bool knownValueType(UnicodeString type, const std::set<UnicodeString>& custom) {
    static const std::set<UnicodeString> basic = {
        u"Text", u"Boolean", u"Integer", u"Real", u"Date", u"URI", u"URL", u"XPath", u"Locale", u"MIMEType",
        u"ProperName", u"AgentName", u"Rational", u"GUID", u"RenditionClass", u"ResourceEvent", u"ResourceRef",
        u"Version", u"Thumbnail", u"Job", u"Dimensions", u"Font", u"Colorant", u"Lang Alt", u"Choice",
        u"GPSCoordinate", u"Flash", u"OECF/SFR", u"CFAPattern", u"DeviceSettings", u"FrameCount", u"FrameRate",
        u"Time", u"Timecode", u"Marker", u"BeatSpliceStretch", u"Media", u"ProjectLink", u"ResampleStretch",
        u"TimeScaleStretch", u"Part", u"Layer", u"Ingredient"};
    type.trim();
    // Each prefix is tried once, in this order, so "Bag open Choice of Text" loses "Bag ", then
    // "open Choice of ", and "Text" is looked up. The other way round, "open Choice of Bag Text"
    // ends as "Bag Text", which is not in the basic list. "Lang Alt" is untouched because only the
    // start is matched.
    for (const char16_t* p : {u"Bag ", u"Seq ", u"Alt ", u"open Choice of ", u"closed Choice of "}) {
        if (type.startsWith(p)) {
            type.remove(0, UnicodeString(p).length());
            type.trim();
        }
    }
    return basic.count(type) || custom.count(type);
}

// Judges each rdf:li of the schema bag on its own: a fault anywhere inside one sets malformed and
// keeps that schema out of the result, while the others are still read. The packet is not changed
// here.
ExtensionSchemas readExtensionSchemas(const QXElement& rdfRoot) {
    ExtensionSchemas out;
    for (const auto& schemas :
         rdfRoot.getElementsByTagNameNS(UnicodeString(xmpns::PDFA_EXTENSION), UnicodeString(u"schemas"))) {
        if (schemas->getPrefix().toString() != u"pdfaExtension" || !containerIs(schemas, u"Bag")) {
            out.malformed = true;
            continue;
        }
        for (const auto& li : items(schemas)) {
            auto s = structureOf(li);
            if (!fieldsFit(s, kSchemaFields)) {
                out.malformed = true;
                continue;
            }
            // The types this schema defines, then its properties.
            std::set<UnicodeString> custom;
            bool ok = true;
            if (auto types = field(s, xmpns::PDFA_SCHEMA, u"valueType")) {
                ok = ok && containerIs(types, u"Seq");
                for (const auto& t : items(types)) {
                    auto ts = structureOf(t);
                    if (!fieldsFit(ts, kTypeFields)) {
                        ok = false;
                        continue;
                    }
                    custom.insert(field(ts, xmpns::PDFA_TYPE, u"type")->getInnerText());
                }
                // This second pass runs only after the type names are in custom, so that a field
                // may refer to a type defined later in the same list.
                for (const auto& t : items(types)) {
                    auto fields = field(structureOf(t), xmpns::PDFA_TYPE, u"field");
                    if (!fields) continue;
                    ok = ok && containerIs(fields, u"Seq");
                    for (const auto& f : items(fields)) {
                        auto fs = structureOf(f);
                        // The order of the tests matters: fieldsFit() guarantees the valueType
                        // field that is dereferenced after it. Once ok is false, the remaining
                        // fields are not examined.
                        ok = ok && fieldsFit(fs, kFieldFields) &&
                             knownValueType(field(fs, xmpns::PDFA_FIELD, u"valueType")->getInnerText(), custom);
                    }
                }
            }
            std::set<UnicodeString> names;
            if (auto properties = field(s, xmpns::PDFA_SCHEMA, u"property")) {
                ok = ok && containerIs(properties, u"Seq");
                for (const auto& p : items(properties)) {
                    auto ps = structureOf(p);
                    if (!fieldsFit(ps, kPropertyFields)) {
                        ok = false;
                        continue;
                    }
                    const UnicodeString category = field(ps, xmpns::PDFA_PROPERTY, u"category")->getInnerText();
                    ok = ok && (category == u"internal" || category == u"external") &&
                         knownValueType(field(ps, xmpns::PDFA_PROPERTY, u"valueType")->getInnerText(), custom);
                    names.insert(field(ps, xmpns::PDFA_PROPERTY, u"name")->getInnerText());
                }
            }
            if (!ok) {
                out.malformed = true;
                continue;
            }
            // Schemas sharing a namespace URI pool their property names here. A schema without
            // properties still gets an entry, with an empty set, for which judge() answers
            // Unknown.
            auto& described = out.properties[field(s, xmpns::PDFA_SCHEMA, u"namespaceURI")->getInnerText()];
            described.insert(names.begin(), names.end());
        }
    }
    return out;
}

// The text of a simple value may sit deeper in the tree. For a rating written as an
// rdf:Description that holds an rdf:value of 3, the call recurses into rdf:value and tests "3";
// the siblings of rdf:value are qualifiers and are not tested.
bool simpleValueFits(const QXElement& e, XmpType item) {
    // A value with qualifiers: its rdf:value, in an rdf:Description or a resource.
    QXPtr<QXElement> holder = e.getFirstChildElement();
    if (holder && is(*holder, xmpns::RDF, u"Description")) {
        for (auto c = holder->getFirstChildElement(); c; c = c->getNextSiblingElement())
            if (is(*c, xmpns::RDF, u"value")) return simpleValueFits(*c, item);
        return false;
    }
    if (holder || isResource(e)) {
        for (auto c = e.getFirstChildElement(); c; c = c->getNextSiblingElement())
            if (is(*c, xmpns::RDF, u"value")) return simpleValueFits(*c, item);
        return false;
    }
    return xmpTextHasType(e.getInnerText(), item);
}

bool itemFits(const QXPtr<QXElement>& li, XmpType item) {
    switch (item) {
    case XmpType::Any: return true;
    // Only the presence of a structure is checked, not its fields: a child element or parseType
    // Resource is enough.
    case XmpType::Struct: return li->getFirstChildElement() || isResource(*li);
    case XmpType::LangAlt: {
        // An rdf:Alt whose every item names its language.
        auto alt = li->getFirstChildElement();
        if (!alt || !is(*alt, xmpns::RDF, u"Alt") || alt->getNextSiblingElement()) return false;
        // The loop variable hides the parameter of the same name. An rdf:Alt without items passes,
        // since nothing in it lacks a language.
        for (auto item = alt->getFirstChildElement(); item; item = item->getNextSiblingElement())
            if (!is(*item, xmpns::RDF, u"li") || item->getAttributeNS(UnicodeString(xmpns::XML), UnicodeString(u"lang")).isNull())
                return false;
        return true;
    }
    default: return simpleValueFits(*li, item);
    }
}

// Whether a property element has the form of its value type.
bool valueFits(const QXPtr<QXElement>& e, const XmpValueType& type) {
    if (type.container == XmpContainer::None) return itemFits(e, type.item);
    const char16_t* name = type.container == XmpContainer::Bag ? u"Bag" : type.container == XmpContainer::Seq ? u"Seq"
                                                                                                              : u"Alt";
    auto container = e->getFirstChildElement();
    // Exactly one container of the expected name is allowed: dc:creator, declared Seq.T, fails
    // when it holds an rdf:Bag or two rdf:Seq elements. An empty container fits, because there is
    // no item to refuse.
    if (!container || !is(*container, xmpns::RDF, name) || container->getNextSiblingElement()) return false;
    for (const auto& li : items(e))
        if (!itemFits(li, type.item)) return false;
    return true;
}

// An attribute holds plain text, so arrays, language alternatives and structures cannot be written
// this way: dc:format as an attribute passes, dc:title (type L) does not.
bool attributeFits(const UnicodeString& value, const XmpValueType& type) {
    if (type.container != XmpContainer::None) return false;
    if (type.item == XmpType::LangAlt || type.item == XmpType::Struct) return false;
    return xmpTextHasType(value, type.item);
}

// Validate runs report Unknown as error 1200 and WrongForm as 1201. Fix runs use the difference to
// decide whether a Dublin Core element stays.
enum class Verdict {
    Fits,
    Unknown,
    WrongForm
};

} // namespace

// Asks two things of each property in the packet's descriptions: whether a schema knows it, and
// whether its value has the declared form. Findings go out through addError() or as edits of the
// packet, not through the return value, which is 0 even when there is no RDF root.
int QXPDFFixdUpPDF::checkXMPProperties(QXDocument* packet) {
    QXPtr<QXElement> rdf = findRdfRoot(*packet);
    if (!rdf) return 0;
    ExtensionSchemas extensions = readExtensionSchemas(*rdf);
    if (extensions.malformed) {
        if (!fixMode) {
            addError(1201);
        } else {
            // The extension schemas go, and with them the properties only they described.
            for (const auto& e :
                 rdf->getElementsByTagNameNS(UnicodeString(xmpns::PDFA_EXTENSION), UnicodeString(u"schemas")))
                if (auto parent = e->getParentNode()) parent->removeChild(QXPtr<QXNode>(e));
            // Well-formed schemas lose their entries too, since their elements have just been
            // removed. Their properties are then Unknown to judge() and go in the loop below.
            extensions.properties.clear();
        }
    }

    // Sets *type only where the form must still be checked. For extension properties, and for the
    // level 1 exception below, it stays as the caller set it, so callers start with a null pointer
    // and test for it.
    auto judge = [&](const UnicodeString& ns, const UnicodeString& local, const XmpValueType** type) {
        // A predefined namespace is decided by the table alone; what an extension schema says
        // about the same namespace is not consulted.
        if (const XmpSchema* schema = findXmpSchema(ns)) {
            auto it = schema->properties.find(local);
            if (it == schema->properties.end()) return Verdict::Unknown;
            if (isLevel1() && !xmpDefinedAtLevel1(ns, local)) return Verdict::Unknown;
            // The first edition wrote supplemental categories as one text.
            if (isLevel1() && ns == xmpns::PHOTOSHOP && local == u"SupplementalCategories") return Verdict::Fits;
            *type = &it->second;
            return Verdict::Fits;
        }
        auto ext = extensions.properties.find(ns);
        if (ext != extensions.properties.end() && ext->second.count(local)) return Verdict::Fits;
        return Verdict::Unknown;
    };

    // Filled during the walk and acted on after it: removing a description at once would cut the
    // link to its next sibling, which the loop header needs.
    std::vector<QXPtr<QXElement>> removeDescriptions;
    for (QXPtr<QXElement> d = rdf->getFirstChildElement(); d; d = d->getNextSiblingElement()) {
        if (!is(*d, xmpns::RDF, u"Description")) continue;

        // An empty default namespace declaration: the description goes whole in fix runs.
        bool dropWhole = false;
        for (const auto& a : d->getAttributes())
            if (a->isNamespaceDeclaration() && a->getValue().isEmpty() && a->getLocalName().toString() == u"xmlns")
                dropWhole = fixMode;
        if (dropWhole) {
            removeDescriptions.push_back(d);
            continue;
        }

        // Properties written as attributes.
        std::vector<UnicodeString> dropAttributes;
        // Names are collected first and removed after the loop, so that the attribute list does
        // not change while it is being read.
        for (const auto& a : d->getAttributes()) {
            if (a->isNamespaceDeclaration()) continue;
            const UnicodeString ns = a->getNamespaceURI().toString();
            if (ns == xmpns::RDF || ns == xmpns::XML || ns.isEmpty()) continue;
            const XmpValueType* type = nullptr;
            Verdict v = judge(ns, a->getLocalName().toString(), &type);
            if (v == Verdict::Fits && type && !attributeFits(a->getValue(), *type)) v = Verdict::WrongForm;
            if (v == Verdict::Fits) continue;
            if (fixMode)
                dropAttributes.push_back(a->getNodeName().toString());
            else
                addError(v == Verdict::Unknown ? 1200 : 1201);
        }
        // In fix runs this list also holds Dublin Core attributes of the wrong form; the exception
        // for Dublin Core applies to elements only.
        for (const auto& qname : dropAttributes) d->removeAttribute(qname);

        // Properties written as elements.
        for (QXPtr<QXElement> e = d->getFirstChildElement(); e;) {
            // Fetched before the element is judged, because removeChild() may detach e and its
            // sibling link with it.
            QXPtr<QXElement> next = e->getNextSiblingElement();
            const UnicodeString ns = e->getNamespaceURI().toString();
            const UnicodeString local = e->getLocalName().toString();
            const XmpValueType* type = nullptr;
            Verdict v = judge(ns, local, &type);
            if (v == Verdict::Fits && type && !valueFits(e, *type)) v = Verdict::WrongForm;
            if (v != Verdict::Fits) {
                if (!fixMode) {
                    addError(v == Verdict::Unknown ? 1200 : 1201);
                } else if (v == Verdict::WrongForm && ns == xmpns::XMPMM && local == u"VersionID") {
                    // A version written as a list becomes the text of its first item.
                    UnicodeString value(u"1");
                    // An rdf:Seq whose first rdf:li starts with the text 3 gives "3". With another
                    // container, an empty list or a first item that does not start with text, the
                    // default "1" is used.
                    auto child = e->getFirstChildElement();
                    if (child && is(*child, xmpns::RDF, u"Seq")) {
                        auto li = child->getFirstChildElement();
                        auto text = li ? li->getFirstChild() : nullptr;
                        if (li && is(*li, xmpns::RDF, u"li") && text && text->getNodeType() == QXNode::TEXT_NODE)
                            value = text->getNodeValue();
                    }
                    e->removeAllChildren();
                    e->appendChild(QXPtr<QXNode>(packet->createTextNode(value)));
                } else if (v == Verdict::Unknown || ns != xmpns::DC) {
                    d->removeChild(QXPtr<QXNode>(e));
                } else {
                    addError(1201); // Dublin Core of the wrong form is not repaired
                }
            }
            e = next;
        }
    }
    for (const auto& d : removeDescriptions) rdf->removeChild(QXPtr<QXNode>(d));
    return 0;
}

} // namespace QXPDFFixUpNS
