// The state of one open document: the document, the current page and content walk, the item
// records handed out, and the outline table. A walker session owns it while the document is open.
#pragma once

#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <vector>

#include <qxcommon/QXRCObject.h>
#include <qxpdf/QXPDF.h>
#include <qxpdf/QXPDFContent.h>
#include <qxpdf/QXPDFPage.h>

#include "ColorProfiles.h"
#include "ContentWalker.h"
#include "MarkedContentStack.h"
#include "PageSpace.h"
#include "pathwen/QXPWRecords.h"

namespace Pathwen {

// A content suspended while a form XObject invoked from it is walked, with what the form must
// not change for the content after it.
struct SuspendedContent {
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content;
    int formObjNo = -1;
    CQXPW_ClipList clipList; // clips in force at the Do
    size_t clipSaveDepth = 0;
    size_t markedDepth = 0;
};

// An operator read ahead of the walk, with what the content said at it.
struct PendingOperator {
    QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFGraphicState> state;
    QXPDFNS::QXPDFTextState textState;
    std::vector<QXPDFNS::QXPDFPathSegment> path;
};

class QXPDFExplorerLib {
public:
    QXPDFExplorerLib();
    virtual ~QXPDFExplorerLib();
    QXPDFExplorerLib(const QXPDFExplorerLib&) = delete;
    QXPDFExplorerLib& operator=(const QXPDFExplorerLib&) = delete;

    // Opening (see QXPDFExplorer::OpenPdfFile).
    int open(std::istream& in, int& passwordFlags);
    int open(std::shared_ptr<QXPDFNS::QXPDFParse> parsed, int& passwordFlags);

    // Selects page pageNo, reads its rotation and chooses its target box, without starting its
    // content. False when the page does not exist (nothing then changes but the page fields).
    bool loadPage(int pageNo);
    // loadPage, then starts the page's content (BeginPage).
    int beginPage(int pageNo);
    // Drops the content walk and what it left behind (suspended forms, clips, marked content).
    void resetWalk();

    QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf;
    ColorProfiles profiles;

    QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> page;
    int pageNo = 0;
    QXCommonNS::QXPtr<QXPDFNS::QXPDFContent> content;
    int formObjNo = -1;
    PageSpace space;

    CQXPW_DocInfo docInfo;
    std::vector<CQXPW_ClipList> clipSaveStack;
    std::vector<SuspendedContent> formStack;
    // Operators of `content` read ahead and not yet walked, in order.
    std::deque<PendingOperator> pending;
    CQXPW_ClipList clipList;
    MarkedContentStack marked;
    int textObjectCount = 0;
    bool clippingText = false;
    bool ignorePagination = false;
    // Operators read on the current page: the walk of a page ends when they pass the limit.
    long long operatorsRead = 0;
    long long operatorLimit = ContentWalker::MaxOperatorsPerPage;
    bool walkError = false;

    ContentWalker walker;
    CQXPW_Graphic graphic;
    CQXPW_Text text;
    CQXPW_Image image;

    std::map<int32_t, std::unique_ptr<CQXPW_Outline>> outlineTable;

    // Bytes handed out by GetMetaData and GetEmbeddedFile, kept until the next such call.
    QXCommonNS::QXPtr<QXPDFNS::QXPDFBuffer> heldBytes;
};

} // namespace Pathwen
