// Action dictionaries: forbidden types are recorded in validate runs and rejected, so that the
// caller removes them in fix runs. A /Next chain is followed with a bound on its length.
#include <set>
#include <string>

#include "LevelClasses.h"

namespace QXPDFFixUpNS {

using QXPDFNS::QXPDFName;

namespace {

// Depths run from 0 to 64, so a chain has at most 65 judged actions; the /Next of the one at depth
// 64 is erased unjudged.
constexpr int kMaxChain = 64;

struct TypeRule {
    const char* type;
    int level1; // 0 allowed, else the finding
    int level2;
};

const TypeRule kTypes[] = {
    {"GoTo", 0, 0},
    {"GoToR", 0, 0},
    {"SubmitForm", 0, 0},
    {"Thread", 0, 0},
    {"URI", 0, 0},
    {"GoToE", 501, 0},
    {"Hide", 0, 505},
    {"Launch", 502, 502},
    {"Sound", 503, 503},
    {"Movie", 504, 504},
    {"ResetForm", 506, 506},
    {"ImportData", 507, 507},
    {"JavaScript", 508, 508},
    {"SetOCGState", 509, 509},
    {"Rendition", 510, 510},
    {"Trans", 511, 511},
    {"GoTo3DView", 512, 512},
    {"NOP", 513, 513},
    {"SetState", 514, 514},
};

// The result is the verdict on this action alone. A rejected /Next is cut from its parent without
// making the parent rejected, and the chain behind a rejected action is still judged, so that its
// findings are recorded too.
bool judge(QXPDFFixdUpPDF& worker, QXPDFObject* action, bool level1, int depth, std::set<int>& seen) {
    if (!action || !action->isDictionary() || action->isStream()) return false;
    const int number = action->getObjectId().objectNumber;
    if (number && !seen.insert(number).second) return false; // a chain back to itself
    QXPtr<QXPDFObject> s = action->getKey(QXPDFName("S"));
    bool allowed = false;
    if (s && s->isName()) {
        const std::string type = s->getPDFName().getText();
        // 500 remains when /S is neither in the table nor Named. GoToE, for example, ends at 501
        // for level 1 and at 0 for level 2.
        int finding = 500;
        bool known = false;
        for (const TypeRule& rule : kTypes) {
            if (type == rule.type) {
                finding = level1 ? rule.level1 : rule.level2;
                known = true;
                break;
            }
        }
        if (!known && type == "Named") {
            QXPtr<QXPDFObject> n = action->getKey(QXPDFName("N"));
            if (n && n->isName()) {
                const std::string name = n->getPDFName().getText();
                finding = name == "FirstPage" || name == "LastPage" || name == "NextPage" || name == "PrevPage" ? 0 : 515;
            } else {
                finding = -1; // rejected without a finding
            }
        }
        // The value -1 fails both tests: nothing is recorded, and the action is still rejected.
        if (finding > 0 && !worker.isFixMode()) worker.addError(finding);
        allowed = finding == 0;
    }
    QXPtr<QXPDFObject> next = action->getKey(QXPDFName("Next"));
    if (next) {
        bool keep = depth < kMaxChain && judge(worker, next.get(), level1, depth + 1, seen);
        if (!keep) action->eraseEntry(QXPDFName("Next"));
    }
    return allowed;
}

} // namespace

bool QXPDFFixdUpPDFA_1::checkAction(QXPDFObject* action) {
    // The set lives for one call, so an action shared by two annotations is judged for each of
    // them and not mistaken for a loop.
    std::set<int> seen;
    return judge(*this, action, true, 0, seen);
}

bool QXPDFFixdUpPDFA_2::checkAction(QXPDFObject* action) {
    std::set<int> seen;
    return judge(*this, action, false, 0, seen);
}

} // namespace QXPDFFixUpNS
