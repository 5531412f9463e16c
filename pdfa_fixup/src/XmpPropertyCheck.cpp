// XMP properties: only properties of predefined schemas, or of schemas the packet describes in
// a PDF/A extension schema, used as their schema defines them. Fix runs remove what validate
// runs report.
#include <map>
#include <set>

#include "Metadata.h"
#include "QXPDFFixdUpPDF.h"
#include "XmpNames.h"
#include "qxcommon/QXAttr.h"
#include "qxcommon/QXXmlNames.h"

namespace QXPDFFixUpNS {

using QXCommonNS::QXAttr;
using QXCommonNS::QXDocument;
using QXCommonNS::QXElement;
using QXCommonNS::QXNode;
using icu::UnicodeString;

namespace {

// Namespaces that phase 1 accepts without an extension schema. Being listed here does not mean
// that the property names are checked: that needs an entry in propertyLists() too. DC, for
// instance, has none, and is checked by value type only.
const char16_t* const kPredefined[] = {
    xmpns::PDF,         xmpns::XMP,         xmpns::XMPMM,          xmpns::STREF,      xmpns::XMPTPG,
    xmpns::DC,          xmpns::PHOTOSHOP,   xmpns::PDFAID,         xmpns::PDFA_EXTENSION,
    xmpns::PDFA_SCHEMA, xmpns::PDFA_PROPERTY, xmpns::PDFA_TYPE,    xmpns::PDFA_FIELD,
    // The further four: PDF/X 1.3 (checked below with no accepted property), RDF, the XMP
    // envelope and XMP Rights Management.
    xmpns::PDFX,        xmpns::RDF,         xmpns::X,              xmpns::XMP_RIGHTS,
};

// The local names accepted in one namespace. They are compared with case, so "documentID" in the
// STREF list and "DocumentID" in the XMPMM list are different names.
struct PropertyList {
    const char16_t* ns;
    std::set<UnicodeString> names;
    const char16_t* attributePrefix; // property attributes checked too (null: none)
};

// Built on the first call and shared by later ones. The loop in checkXMPProperties also hangs two
// extra checks on entries of this table: VersionID on XMPMM and the Dublin Core types on XMPTPG.
// Removing either entry would silently remove its extra check as well.
const std::vector<PropertyList>& propertyLists() {
    static const std::vector<PropertyList> lists = {
        {xmpns::PDF, {u"Keywords", u"PDFVersion", u"Producer", u"Trapped"}, u"pdf"},
        {xmpns::XMP,
         {u"Advisory", u"BaseURL", u"CreateDate", u"CreatorTool", u"Identifier", u"Label", u"MetadataDate",
          u"ModifyDate", u"Nickname", u"Rating", u"Thumbnails"},
         u"xmp"},
        {xmpns::XMPMM,
         {u"DerivedFrom", u"DocumentID", u"History", u"InstanceID", u"LastURL", u"ManageTo", u"ManageUI",
          u"ManagedFrom", u"Manager", u"RenditionClass", u"RenditionParams", u"VersionID", u"Versions"},
         nullptr},
        {xmpns::STREF,
         {u"documentID", u"instanceID", u"manageTo", u"manageUI", u"manager", u"managerVariant", u"renditionClass",
          u"renditionParams", u"versionID"},
         nullptr},
        {xmpns::XMPTPG, {u"Colorants", u"Fonts", u"MaxPageSize", u"NPages", u"PlateNames"}, nullptr},
        {xmpns::PHOTOSHOP,
         {u"AuthorsPosition", u"CaptionWriter", u"Category", u"City", u"Country", u"Credit", u"DateCreated",
          u"Headline", u"Instructions", u"Source", u"State", u"SupplementalCategories", u"TransmissionReference",
          u"Urgency"},
         nullptr},
        {xmpns::PDFX, {}, nullptr},
    };
    return lists;
}

// Compares the whole URI, so one that differs by a single character is not predefined and needs an
// extension schema.
bool isPredefined(const UnicodeString& uri) {
    for (const char16_t* p : kPredefined)
        if (uri == p) return true;
    return false;
}

// Matches by namespace URI, not by prefix, so a packet may bind any prefix to the namespace.
bool is(const QXNode& n, const char16_t* ns, const char16_t* local) {
    return n.getNodeType() == QXNode::ELEMENT_NODE && n.getNamespaceURI().toString() == ns &&
           n.getLocalName().toString() == local;
}

// The fields of a structure value: the children of an rdf:li with rdf:parseType="Resource", or
// of the rdf:Description it holds.
QXCommonNS::QXPtr<QXElement> structureOf(const QXCommonNS::QXPtr<QXElement>& li) {
    QXCommonNS::QXPtr<QXElement> first = li->getFirstChildElement();
    // The rdf:Description counts as the structure only when it is the sole child element. With a
    // sibling beside it, the fields are looked up directly in the li.
    if (first && is(*first, xmpns::RDF, u"Description") && !first->getNextSiblingElement()) return first;
    return li;
}

// Looks at direct children only and returns the first match; a repeated field is ignored and an
// absent one gives null.
QXCommonNS::QXPtr<QXElement> field(const QXCommonNS::QXPtr<QXElement>& structure, const char16_t* ns,
                                   const char16_t* local) {
    for (auto c = structure->getFirstChildElement(); c; c = c->getNextSiblingElement())
        if (is(*c, ns, local)) return c;
    return nullptr;
}

// Accepts a null property, so the result of field() can be passed in untested; a missing list then
// reads as an empty one.
std::vector<QXCommonNS::QXPtr<QXElement>> items(const QXCommonNS::QXPtr<QXElement>& property) {
    std::vector<QXCommonNS::QXPtr<QXElement>> out;
    if (!property) return out;
    // The container's own name is not tested, so Bag, Seq and Alt are read alike. Only its rdf:li
    // children become items.
    auto container = property->getFirstChildElement();
    if (!container) return out;
    for (auto li = container->getFirstChildElement(); li; li = li->getNextSiblingElement())
        if (is(*li, xmpns::RDF, u"li")) out.push_back(li);
    return out;
}

// The schemas a packet describes in PDF/A extension schemas: namespace URI to property names.
// A description that lacks a required field describes nothing (and is reported once).
struct ExtensionSchemas {
    // A URI with an empty set is a described schema without usable properties, which differs from
    // a URI that is absent: the first makes each use of its namespace a wrong property, the second
    // an undeclared namespace.
    std::map<UnicodeString, std::set<UnicodeString>> properties;
    bool malformed = false;
};

// Searches the whole RDF root, because a schema described in one rdf:Description may be used in
// another. It must therefore finish before the descriptions are checked one by one.
ExtensionSchemas readExtensionSchemas(const QXElement& rdfRoot) {
    ExtensionSchemas out;
    for (const auto& schemas : rdfRoot.getElementsByTagNameNS(UnicodeString(xmpns::PDFA_EXTENSION), UnicodeString(u"schemas"))) {
        for (const auto& li : items(schemas)) {
            auto s = structureOf(li);
            auto uri = field(s, xmpns::PDFA_SCHEMA, u"namespaceURI");
            auto prefix = field(s, xmpns::PDFA_SCHEMA, u"prefix");
            auto name = field(s, xmpns::PDFA_SCHEMA, u"schema");
            if (!uri || !prefix || !name) {
                out.malformed = true;
                continue;
            }
            // The entry is created before any property is read, so the schema counts as described
            // even if all its properties turn out incomplete. Two descriptions of the same URI add
            // their names to one set.
            std::set<UnicodeString>& names = out.properties[uri->getInnerText()];
            for (const auto& p : items(field(s, xmpns::PDFA_SCHEMA, u"property"))) {
                auto ps = structureOf(p);
                auto pname = field(ps, xmpns::PDFA_PROPERTY, u"name");
                auto type = field(ps, xmpns::PDFA_PROPERTY, u"valueType");
                auto category = field(ps, xmpns::PDFA_PROPERTY, u"category");
                auto description = field(ps, xmpns::PDFA_PROPERTY, u"description");
                // A missing category becomes an empty text, which equals neither accepted word, so
                // the test below treats it like a wrong one.
                UnicodeString cat = category ? category->getInnerText() : UnicodeString();
                if (!pname || !type || !description || (cat != u"internal" && cat != u"external")) {
                    out.malformed = true;
                    // Only this property is skipped. The complete ones beside it still count as
                    // described.
                    continue;
                }
                names.insert(pname->getInnerText());
            }
        }
    }
    return out;
}

// Asks whether an element below scope still carries the prefix, in which case its declaration has
// to stay.
bool prefixInUse(const QXElement& scope, const UnicodeString& prefix) {
    for (const auto& e : scope.getElementsByTagName(UnicodeString(u"*")))
        if (e->getPrefix().toString() == prefix) return true;
    return false;
}

} // namespace

// Takes each rdf:Description through its namespace declarations, then its extension properties,
// then the predefined ones. The result is 0 on each path, also without an RDF root; findings go
// through addError and fixes go straight into the packet's tree.
int QXPDFFixdUpPDF::checkXMPProperties(QXDocument* packet) {
    QXCommonNS::QXPtr<QXElement> rdf = findRdfRoot(*packet);
    if (!rdf) return 0;
    const ExtensionSchemas extensions = readExtensionSchemas(*rdf);
    // The flag gives one 1201 per packet, however many descriptions are incomplete. A fix run
    // neither reports nor changes them.
    if (extensions.malformed && !fixMode) addError(1201);

    // Descriptions to drop are only collected during the loop and detached after it, so the tree
    // keeps them while the others are being visited.
    std::vector<QXCommonNS::QXPtr<QXElement>> removeDescriptions;
    for (const auto& d : rdf->getElementsByTagNameNS(UnicodeString(xmpns::RDF), UnicodeString(u"Description"))) {
        // The namespace has already matched; this also asks for the literal prefix, so a
        // description written with another prefix for RDF is passed over whole.
        if (d->getPrefix().toString() != u"rdf") continue;

        // Phase 1: namespaces declared on the description.
        std::set<UnicodeString> undeclared;
        std::set<UnicodeString> described; // namespaces of extension schemas used here
        bool dropWhole = false;
        for (const auto& a : d->getAttributes()) {
            if (!a->isNamespaceDeclaration()) continue;
            const UnicodeString& value = a->getValue();
            // In a fix run an empty default declaration, xmlns="", condemns the whole description,
            // so its other attributes no longer matter. Other empty declarations are passed over.
            if (value.isEmpty()) {
                if (a->getLocalName().toString() == u"xmlns" && fixMode) {
                    dropWhole = true;
                    break;
                }
                continue;
            }
            if (isPredefined(value)) continue;
            if (extensions.properties.count(value)) {
                described.insert(value);
                continue;
            }
            // For xmlns:foo the local name is "foo". That is the form needed below, both to
            // compare with element prefixes and to rebuild the attribute name "xmlns:foo".
            undeclared.insert(a->getLocalName().toString());
        }
        if (dropWhole) {
            removeDescriptions.push_back(d);
            continue;
        }
        if (!undeclared.empty()) {
            for (auto c = d->getFirstChildElement(); c;) {
                // The next sibling is fetched before c may be detached, since a removed node no
                // longer leads to its old neighbours. The other removal loops here do the same.
                auto next = c->getNextSiblingElement();
                if (undeclared.count(c->getPrefix().toString())) {
                    if (fixMode)
                        d->removeChild(QXCommonNS::QXPtr<QXNode>(c));
                    else
                        addError(1201);
                }
                c = next;
            }
            for (const auto& p : undeclared)
                if (!fixMode || !prefixInUse(*d, p)) d->removeAttribute(UnicodeString(u"xmlns:") + p);
        }

        // Properties of described schemas must be among the described ones.
        for (auto c = d->getFirstChildElement(); c;) {
            auto next = c->getNextSiblingElement();
            auto it = extensions.properties.find(c->getNamespaceURI().toString());
            // Applies only if this description itself declares the namespace. With a schema that
            // describes just "size", a child "size" stays, while a child "colour" is removed or
            // reported as 1200.
            if (it != extensions.properties.end() && described.count(it->first) &&
                !it->second.count(c->getLocalName().toString())) {
                if (fixMode)
                    d->removeChild(QXCommonNS::QXPtr<QXNode>(c));
                else
                    addError(1200);
            }
            c = next;
        }

        // Phase 2: properties of the predefined schemas.
        for (const PropertyList& list : propertyLists()) {
            const UnicodeString ns(list.ns);
            auto found = d->getElementsByTagNameNS(ns, UnicodeString(u"*"));
            if (!found.empty()) {
                // Starts at the first match in document order and follows its later siblings, so
                // the walk covers one level of the tree. That level may lie deeper than the
                // description's children, for example among the fields of a structure value.
                for (QXCommonNS::QXPtr<QXElement> e = found.front(); e;) {
                    auto next = e->getNextSiblingElement();
                    if (e->getNamespaceURI().toString() == ns && !list.names.count(e->getLocalName().toString())) {
                        if (fixMode) {
                            // The parent is asked for because e need not be a direct child of d.
                            if (auto parent = e->getParentNode()) parent->removeChild(QXCommonNS::QXPtr<QXNode>(e));
                        } else {
                            addError(1200);
                        }
                    }
                    e = next;
                }
            }
            if (list.attributePrefix) {
                // Names are gathered first and removed after the loop, so the attribute list does
                // not change while it is being iterated.
                std::vector<UnicodeString> drop;
                for (const auto& a : d->getAttributes()) {
                    // Attributes are matched by their written prefix, "pdf" or "xmp", and not by
                    // namespace.
                    if (a->isNamespaceDeclaration() || a->getPrefix().toString() != list.attributePrefix) continue;
                    if (list.names.count(a->getLocalName().toString())) continue;
                    if (fixMode)
                        drop.push_back(a->getNodeName().toString());
                    else
                        addError(1200);
                }
                for (const auto& qname : drop) d->removeAttribute(qname);
            }
            if (ns == xmpns::XMPMM) {
                // xmpMM:VersionID is a plain text.
                for (const auto& v : d->getElementsByTagNameNS(ns, UnicodeString(u"VersionID"))) {
                    if (v->getPrefix().toString() != u"xmpMM") continue;
                    auto child = v->getFirstChildElement();
                    if (!child) continue;
                    if (!fixMode) {
                        addError(1201);
                        continue;
                    }
                    // The fallback when no text can be taken over. An rdf:Seq whose first rdf:li
                    // holds "3" becomes the plain text "3"; an empty rdf:Seq or another container
                    // becomes "1". Later items are lost.
                    UnicodeString value(u"1");
                    if (is(*child, xmpns::RDF, u"Seq")) {
                        auto li = child->getFirstChildElement();
                        auto text = li ? li->getFirstChild() : nullptr;
                        if (li && is(*li, xmpns::RDF, u"li") && text && text->getNodeType() == QXNode::TEXT_NODE)
                            value = text->getNodeValue();
                    }
                    // The value must have been read by now, because this discards the nodes it
                    // came from.
                    v->removeAllChildren();
                    v->appendChild(QXCommonNS::QXPtr<QXNode>(packet->createTextNode(value)));
                }
            }
            // Tied to one entry of the table so that it runs once per description and not once per
            // list. Fix runs leave these properties as they are.
            if (ns == xmpns::XMPTPG && !fixMode) {
                // Dublin Core by value type: title and description are language alternatives,
                // creator an ordered list.
                for (const auto& e : d->getElementsByTagNameNS(UnicodeString(xmpns::DC), UnicodeString(u"*"))) {
                    if (e->getPrefix().toString() != u"dc") continue;
                    const UnicodeString local = e->getLocalName().toString();
                    const char16_t* expected = local == u"title" || local == u"description" ? u"Alt"
                                               : local == u"creator"                        ? u"Seq"
                                                                                            : nullptr;
                    if (!expected) continue;
                    auto child = e->getFirstChildElement();
                    // A dc:title with plain text has no child element and is reported, as is one
                    // that holds a Seq. Only the container's local name is compared.
                    if (!child || child->getLocalName().toString() != expected) addError(1201);
                }
            }
        }
    }
    for (const auto& d : removeDescriptions)
        if (auto parent = d->getParentNode()) parent->removeChild(QXCommonNS::QXPtr<QXNode>(d));
    return 0;
}

} // namespace QXPDFFixUpNS
