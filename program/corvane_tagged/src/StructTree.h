// The logical structure of a tagged PDF as it is built (elements with their kids in order), and
// its writing into a document: the structure tree root with its role map, the elements, the
// parent tree that leads from every MCID back to its element, and the StructParents entries of
// the pages and forms whose contents carry MCIDs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace tagged {

// A marked-content sequence that belongs to an element: the content it lies in (a page's own,
// strNo -1, or a form XObject's, strNo its object number), the page it is shown on, its MCID,
// and its rank, which orders an element's sequences as the element's text reads.
struct StructKid {
    int pageNo = 0;
    int strNo = -1;
    int mcid = 0;
    int rank = 0;
};

struct StructNode {
    std::string type;
    int parent = -1; // -1: the structure tree root
    std::vector<int> children;
    std::vector<StructKid> kids;
};

class StructTree {
public:
    // A new element as the last child of parent (-1: of the root). Its index.
    int Add(const std::string& type, int parent);
    StructNode& Node(int index) { return m_nodes[size_t(index)]; }
    const StructNode& Node(int index) const { return m_nodes[size_t(index)]; }
    int Count() const { return int(m_nodes.size()); }

    // The elements of each content by MCID: for page contents by page number, for form
    // contents by the form's object number.
    using Parents = std::map<int, std::vector<int>>;

    // The document's form XObjects by object number.
    using FormObjects = std::map<int, QPDFObjectHandle>;

    // Writes the tree as the catalog's structure tree root (replacing any), with the role map
    // entry roleName -> roleType.
    void Write(QPDF& pdf, const Parents& pageParents, const Parents& formParents, const FormObjects& forms,
               const std::string& roleName, const std::string& roleType) const;

private:
    std::vector<StructNode> m_nodes;
};

} // namespace tagged
