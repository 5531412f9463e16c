// Namespace URIs of the XMP schemas the metadata rules know.
#pragma once

namespace QXPDFFixUpNS::xmpns {

// The checks compare these strings whole with a node's namespace URI, so the closing # or / is
// part of the name and a constant that lacked it would match nothing.
inline constexpr const char16_t* RDF = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char16_t* X = u"adobe:ns:meta/";
inline constexpr const char16_t* DC = u"http://purl.org/dc/elements/1.1/";
inline constexpr const char16_t* XMP = u"http://ns.adobe.com/xap/1.0/";
inline constexpr const char16_t* PDF = u"http://ns.adobe.com/pdf/1.3/";
// This URI begins with the whole of XMP above, as do STREF, XMPTPG and XMP_RIGHTS. A test for a
// matching start would confuse them, so only equality will do.
inline constexpr const char16_t* XMPMM = u"http://ns.adobe.com/xap/1.0/mm/";
inline constexpr const char16_t* STREF = u"http://ns.adobe.com/xap/1.0/sType/ResourceRef#";
inline constexpr const char16_t* XMPTPG = u"http://ns.adobe.com/xap/1.0/t/pg/";
inline constexpr const char16_t* PHOTOSHOP = u"http://ns.adobe.com/photoshop/1.0/";
inline constexpr const char16_t* PDFAID = u"http://www.aiim.org/pdfa/ns/id/";
inline constexpr const char16_t* PDFA_EXTENSION = u"http://www.aiim.org/pdfa/ns/extension/";
inline constexpr const char16_t* PDFA_SCHEMA = u"http://www.aiim.org/pdfa/ns/schema#";
inline constexpr const char16_t* PDFA_PROPERTY = u"http://www.aiim.org/pdfa/ns/property#";
inline constexpr const char16_t* PDFA_TYPE = u"http://www.aiim.org/pdfa/ns/type#";
inline constexpr const char16_t* PDFA_FIELD = u"http://www.aiim.org/pdfa/ns/field#";
// PDF/X identification: the 1.3 schema (also used for custom document properties) and the
// identification schema of later PDF/X versions.
inline constexpr const char16_t* PDFX = u"http://ns.adobe.com/pdfx/1.3/";
inline constexpr const char16_t* PDFXID = u"http://www.npes.org/pdfx/ns/id/";
inline constexpr const char16_t* XMP_RIGHTS = u"http://ns.adobe.com/xap/1.0/rights/";
// XML binds the prefix xml to this URI without a declaration. The rules need it to find xml:lang,
// because getAttributeNS() looks up by URI and local name.
inline constexpr const char16_t* XML = u"http://www.w3.org/XML/1998/namespace";

} // namespace QXPDFFixUpNS::xmpns
