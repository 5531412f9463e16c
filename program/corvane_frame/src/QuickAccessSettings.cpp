#include "corvane_frame/QuickAccessSettings.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXXmlException.h>

#include "brasken_common/CRVCommon.h"
#include "brasken/CRVRibbonBar.h"

using namespace QXCommonNS;

namespace Corvane {

namespace {

// Settings files are small; anything larger is not one.
constexpr qint64 kMaxFileSize = 1 << 20;

icu::UnicodeString ustr(const QString& s) { return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size())); }

bool named(const QXNode* node, const char* name) {
    return node && node->getNodeType() == QXNode::ELEMENT_NODE && node->getNodeName() == QXName(name);
}

// The document of a settings file; null when it cannot be read.
QXPtr<QXDocument> loadFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize) return {};
    auto document = makeQX<QXDocument>();
    try {
        document->load(ustr(path));
    } catch (const std::exception&) {
        return {};
    }
    return document;
}

// Every "Action" of the "Actions" of each "Settings" node at the document's top level.
template <class Visit>
void forEachAction(QXDocument& document, Visit visit) {
    for (QXNode* top = document.getDocumentElement().get(); top; top = top->nextSiblingPtr()) {
        if (!named(top, "Settings")) continue;
        for (QXNode* actions = top->firstChildPtr(); actions; actions = actions->nextSiblingPtr()) {
            if (!named(actions, "Actions")) continue;
            for (QXNode* action = actions->firstChildPtr(); action;) {
                // The walk moves on before the visit may remove the node.
                QXNode* next = action->nextSiblingPtr();
                if (named(action, "Action")) visit(*static_cast<QXElement*>(action));
                action = next;
            }
        }
    }
}

// The id of an action: its "Id" as a number, whole part; false when it has none.
bool actionId(const QXElement& action, int& id) {
    const QXValue value = action.getAttribute(icu::UnicodeString(u"Id"));
    if (value.isNull() || !value.isNumber()) return false;
    const double number = std::trunc(value.getDoubleValue());
    if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0) return false;
    id = int(number);
    return true;
}

// Removes the -1 actions; true when one was removed.
bool dropEmptyActions(QXDocument& document) {
    bool removed = false;
    forEachAction(document, [&](QXElement& action) {
        int id = 0;
        if (actionId(action, id) && id == -1) {
            action.getParentNode()->removeChild(QXPtr<QXNode>(&action));
            removed = true;
        }
    });
    return removed;
}

} // namespace

QString QuickAccessFilePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Setting.qat"));
}

QString DefaultQuickAccessPath() {
    // Beside the program (a build), else in the installed data folder.
    const QString module = CRVCommon::getModuleFolderPath();
    const QString beside = QuickAccessFilePath(module);
    const QString installed = QuickAccessFilePath(QDir::cleanPath(module + QStringLiteral("../share/corvane")));
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

bool ReadQuickAccessFile(const QString& path, QList<int>& ids) {
    ids.clear();
    QXPtr<QXDocument> document = loadFile(path);
    if (!document || !named(document->getDocumentElement().get(), "Settings")) return false;
    dropEmptyActions(*document);
    forEachAction(*document, [&](QXElement& action) {
        int id = 0;
        if (actionId(action, id)) ids.append(id);
    });
    return true;
}

bool WriteQuickAccessFile(const QString& path, const QList<int>& ids) {
    auto document = makeQX<QXDocument>();
    QXPtr<QXElement> settings = document->createElement(icu::UnicodeString(u"Settings"));
    QXPtr<QXElement> actions = document->createElement(icu::UnicodeString(u"Actions"));
    for (int id : ids) {
        if (id == -1) continue;
        QXPtr<QXElement> action = document->createElement(icu::UnicodeString(u"Action"));
        action->setAttribute(icu::UnicodeString(u"Id"), ustr(QString::number(id)));
        actions->appendChild(action);
    }
    settings->appendChild(actions);
    document->appendChild(settings);
    return document->save(ustr(path), icu::UnicodeString(u"  "));
}

void CleanQuickAccessFile(const QString& path) {
    QXPtr<QXDocument> document = loadFile(path);
    if (!document) return;
    // A file with nothing to drop is not rewritten.
    if (dropEmptyActions(*document)) document->save(ustr(path));
}

bool LoadQuickAccessSettings(CRVRibbonBar& ribbon, const QString& path) {
    QList<int> ids;
    if (!ReadQuickAccessFile(path, ids)) return false;
    QList<int> known;
    for (int id : ids)
        if (!ribbon.GetCommandCaption(id).isEmpty()) known.append(id);
    ribbon.SetQuickAccessCommands(known);
    return true;
}

bool SaveQuickAccessSettings(const CRVRibbonBar& ribbon, const QString& path) {
    return WriteQuickAccessFile(path, ribbon.GetQuickAccessCommands());
}

bool LoadUserQuickAccessSettings(CRVRibbonBar& ribbon, const QString& settingsFolder, const QString& defaultPath) {
    const QString user = settingsFolder.isEmpty() ? QString() : QuickAccessFilePath(settingsFolder);
    if (!user.isEmpty() && QFileInfo::exists(user)) {
        CleanQuickAccessFile(user);
        return LoadQuickAccessSettings(ribbon, user);
    }
    // The default is read where it ships and never written there.
    if (!LoadQuickAccessSettings(ribbon, defaultPath)) return false;
    if (!user.isEmpty()) SaveQuickAccessSettings(ribbon, user);
    return true;
}

} // namespace Corvane
