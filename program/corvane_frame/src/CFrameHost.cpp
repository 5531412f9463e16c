/*
 * Gives dialogs their message boxes, help pages and version text. MessageBoxText adds the product
 * name and an owner, and ShowMessageBox turns the style bits into a Qt box and its answer into an
 * ID value. OpenHelp asks GetHelpPath for a page and passes it to OpenWithDesktop, which starts
 * the desktop's opener without waiting and reports a failure later.
 */
#include "corvane_frame/CFrameHost.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "corvane_res/AppTexts.h"
#include "corvane_res/StringTable.h"

int CFrameHost::MessageBoxText(QWidget* owner, const QString& text, int style) {
    return ShowMessageBox(owner ? owner : GetMainWindow(), CorvaneRes::LoadResString(CorvaneRes::IDS_PRODUCT_NAME),
                          text, style);
}

// The empty path makes OpenHelp return without opening or reporting anything.
QString CFrameHost::GetHelpPath(int) { return QString(); }

void CFrameHost::OpenHelp(QWidget* owner, int topic) {
    const QString path = GetHelpPath(topic);
    if (path.isEmpty()) return;
    // A local manual page; an address with a scheme is opened as it is.
    const bool local = QFileInfo(path).isAbsolute();
    if (local && !QFileInfo(path).isFile()) {
        MessageBoxText(owner, QStringLiteral("ヘルプを表示できません。マニュアルが見つかりません:\n%1").arg(path),
                       Corvane::MB_OK | Corvane::MB_ICONWARNING);
        return;
    }
    OpenWithDesktop(owner, local ? QUrl::fromLocalFile(path) : QUrl(path), QDir::toNativeSeparators(path));
}

void CFrameHost::OpenWithDesktop(QWidget* owner, const QUrl& url, const QString& shown) {
    // The desktop's opener (what QDesktopServices runs too), watched: when it cannot be started
    // or no program takes the page, the user learns where the page is.
    auto* opener = new QProcess;
    const QPointer<QWidget> watch(owner);
    auto failed = [this, watch, owner, shown] {
        // An owner that was given but has since been destroyed means no message; a null owner
        // still gets one, over the main window.
        if (owner && !watch) return;
        MessageBoxText(watch,
                       QStringLiteral("ヘルプを表示できません。ブラウザーを起動できませんでした。\n"
                                      "マニュアルは次の場所にあります:\n%1")
                           .arg(shown),
                       Corvane::MB_OK | Corvane::MB_ICONWARNING);
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        // A failed start brings no finished signal, so it is handled here. Other errors, such as a
        // crash, are left to the finished handler, so a failure is told once.
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        failed();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status != QProcess::NormalExit || code != 0) failed();
    });
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    opener->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

QString CFrameHost::GetVersionText() { return CorvaneText::VersionText(); }

CFrameHost& PlainFrameHost() {
    // Holds no state: every answer comes from the base class.
    static CFrameHost plain;
    return plain;
}

int ShowMessageBox(QWidget* owner, const QString& caption, const QString& text, int style) {
    using namespace Corvane;
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    // Icon and button set sit in separate bits of the style, so each is masked out and matched by
    // itself.
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        const char* text;
        int answer;
    };
    QList<Choice> choices;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, "OK", IDOK}, {QMessageBox::Cancel, "キャンセル", IDCANCEL}}; break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, "はい(&Y)", IDYES},
                   {QMessageBox::No, "いいえ(&N)", IDNO},
                   {QMessageBox::Cancel, "キャンセル", IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, "はい(&Y)", IDYES}, {QMessageBox::No, "いいえ(&N)", IDNO}}; break;
    // An unlisted button type gets a single OK.
    default: choices = {{QMessageBox::Ok, "OK", IDOK}}; break;
    }
    QList<QPushButton*> buttons;
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(c.button);
        b->setText(QString::fromUtf8(c.text));
        buttons.append(b);
    }
    // With only one button, MB_DEFBUTTON2 has nothing to point at and the first stays the default.
    const int defaultIndex = (style & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons.at(defaultIndex));
    // Escape answers the last button, as a close box would (Cancel or No).
    box.setEscapeButton(buttons.last());
    box.exec();
    const int i = int(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
    // The index in buttons matches that in choices. If no button was clicked, the last answer
    // stands: IDNO for MB_YESNO, IDCANCEL for MB_OKCANCEL.
    return i >= 0 ? choices.at(i).answer : choices.last().answer;
}
