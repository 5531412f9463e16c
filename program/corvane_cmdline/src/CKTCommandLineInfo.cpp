/*
 * Turns the argument list into flags, values and the first error. A switch is not acted on when it
 * is read: it stays pending until the next token shows whether a value follows, or until the list
 * ends. Parse classifies the tokens and hands them on in order; the handlers for switches and
 * plain arguments share the flags, which are both the result and the record of what came earlier.
 * A fault does not stop the parsing, so later tokens can still change flags and values.
 */
#include "corvane_cmdline/CKTCommandLineInfo.h"

#include "corvane_cmdline/AppPaths.h"
#include "corvane_res/AppTexts.h"

namespace {
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Overwrites the characters before the string lets them go.
void wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}
} // namespace

CKTCommandLineInfo::~CKTCommandLineInfo() { wipe(m_password); }

bool CKTCommandLineInfo::IsSwitchToken(const QString& token) {
    // "-" alone is a value: the password read from standard input.
    if (token == QStringLiteral("-")) return false;
    if (token.startsWith(u'-')) return true;
    if (!token.startsWith(u'/')) return false;
    // An absolute path begins with "/" too; it holds a further "/" or a ".", which no switch
    // name does.
    const QStringView name = QStringView(token).mid(1);
    // So "/TR" is a switch, while "/tmp/a" and "/a.pdf" are values; a path of one part without a
    // dot, such as "/data", counts as a switch.
    return !name.contains(u'/') && !name.contains(u'.');
}

void CKTCommandLineInfo::SetPassword(const QString& password) {
    wipe(m_password);
    m_password = password;
}

void CKTCommandLineInfo::Parse(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString token = arguments[i];
        m_token = token;
        const bool isSwitch = IsSwitchToken(token);
        if (isSwitch) token.remove(0, 1);
        ParseParam(token, isSwitch, i + 1 == arguments.size());
    }
    // The file the command names: recorded only for a command line without errors.
    if (m_error == ErrorNone && (m_flags & ~uint32_t(FlagHelp)) != 0)
        m_fileName = (m_flags & FlagPlain) ? m_plainArgument : m_pdfPath;
}

void CKTCommandLineInfo::ParseParam(const QString& token, bool isSwitch, bool isLast) {
    if (isSwitch) {
        // A switch right after another shows that the pending one has no value.
        if (m_hasPending) ParseSwitch(nullptr);
        m_pendingSwitch = token;
        m_pendingToken = m_token;
        m_hasPending = true;
        // No token is left that could be its value; without this call a closing switch would stay
        // pending and be lost.
        if (isLast) ParseSwitch(nullptr);
        return;
    }
    if (m_hasPending) {
        // The pending switch gets the token whether or not it accepts one: in "/V a.pdf" the path
        // is reported as a value that /V does not take, and does not become the plain argument.
        ParseSwitch(&token);
    } else {
        ProcessPlain(token, isLast);
    }
}

void CKTCommandLineInfo::ParseSwitch(const QString* value) {
    const QString name = m_pendingSwitch;
    m_switchToken = m_pendingToken;
    m_pendingSwitch.clear();
    m_pendingToken.clear();
    m_hasPending = false;
    ProcessSwitch(name, value);
}

QString CKTCommandLineInfo::SwitchAsTyped(const QString& name) const {
    // Parse alone fills m_token, so after a direct ParseParam call on a fresh object the typed
    // form is empty and "/" is put back.
    return m_switchToken.isEmpty() ? u'/' + name : m_switchToken;
}

void CKTCommandLineInfo::RecordError(int error, const QString& detail) {
    if (m_error != ErrorNone) return;
    m_error = error;
    m_errorDetail = detail;
}

void CKTCommandLineInfo::ProcessSwitch(const QString& name, const QString* value) {
    if (m_flags & FlagHelp) return; // everything after /H is ignored
    int found = ErrorNone;
    QString detail;
    const QString typed = SwitchAsTyped(name);
    const auto fault = [&](int error, const QString& what) {
        // The first fault of the switch is the one told.
        if (found != ErrorNone) return;
        found = error;
        detail = what;
    };
    if (m_flags & FlagPlain) fault(ErrorBadUse, text(CorvaneText::kArgExtra).arg(typed));

    if (name.size() == 1) {
        const QChar c = name[0].toLower();
        uint32_t bit = 0;
        bool needsValue = false;
        if (c == u'?' || c == u'h') {
            // Assigned, not or-ed: "/V /H" ends with FlagHelp alone. Values stored earlier stay,
            // but Parse then names no file, since no other flag is set.
            m_flags = FlagHelp;
            m_error = ErrorNone;
        } else if (c == u'd') {
            bit = FlagPdf;
            needsValue = true;
            if (value) m_pdfPath = *value;
        } else if (c == u'o') {
            bit = FlagOutput;
            needsValue = true;
            if (value) m_outputPath = *value;
        } else if (c == u't') {
            bit = FlagTemplate;
            needsValue = true;
            if (value) m_templatePath = *value;
        } else if (c == u'p') {
            bit = FlagFormat;
            m_format = value ? *value : QString(QStringLiteral(""));
        } else if (c == u'v') {
            bit = FlagVersion;
        } else {
            fault(ErrorBadSwitch, text(CorvaneText::kArgUnknown).arg(typed));
        }
        if (bit != 0) {
            // With "/O a /O b" the output path is already "b" at this point, and the second /O is
            // reported as repeated.
            if (m_flags & bit) {
                fault(ErrorBadUse, text(CorvaneText::kArgRepeated).arg(typed));
            } else {
                m_flags |= bit;
                if (needsValue && !value) fault(ErrorMissingValue, text(CorvaneText::kArgNoValue).arg(typed));
                if (bit == FlagVersion && value) fault(ErrorBadSwitch, text(CorvaneText::kArgTakesNoValue).arg(typed, *value));
            }
        }
    } else {
        const QString lower = name.toLower();
        if (lower == QStringLiteral("password")) {
            if (value) m_password = *value;
            if (m_flags & FlagPassword)
                fault(ErrorBadUse, text(CorvaneText::kArgRepeated).arg(typed));
            else if (!value)
                fault(ErrorMissingValue, text(CorvaneText::kArgNoValue).arg(typed));
            m_flags |= FlagPassword;
        } else if (lower == QStringLiteral("tr") || lower == QStringLiteral("to") || lower == QStringLiteral("te")) {
            // These three store fixed values, so giving one twice changes nothing and is no fault.
            if (lower == QStringLiteral("tr")) {
                m_flags |= FlagRepeat;
                m_repeat = 1;
            } else if (lower == QStringLiteral("to")) {
                m_flags |= FlagApplyOptions;
                m_applyOptions = 1;
            } else {
                m_flags |= FlagApplyEdits;
                m_applyEdits = 1;
            }
            if (value) fault(ErrorBadSwitch, text(CorvaneText::kArgTakesNoValue).arg(typed, *value));
        } else if (name == QStringLiteral("QXCmdLunch") && m_flags == 0 && !value) {
            // Matched in its exact case, unlike the other names, and accepted only while no flag
            // is set and no value follows; otherwise it is an unknown switch.
            m_flags |= FlagLauncher;
        } else {
            fault(ErrorBadSwitch, text(CorvaneText::kArgUnknown).arg(typed));
        }
    }
    if (found != ErrorNone) RecordError(found, detail);
}

void CKTCommandLineInfo::ProcessPlain(const QString& argument, bool isLast) {
    if (m_flags & FlagHelp) return;
    int found = ErrorNone;
    // Tested before FlagPlain is added, or the argument would count against itself. Any earlier
    // flag makes it a fault, including that of another plain argument.
    if (m_flags != 0) found = ErrorBadUse;
    m_flags |= FlagPlain;
    m_plainArgument = argument;
    if (isLast) {
        // SplitPath rewrites the path it is given, so it works on a copy: for "in//A.PDF" the
        // extension compares as ".pdf", while m_pdfPath keeps "in//A.PDF" as typed.
        QString path = argument, folder, name, extension;
        CorvanePaths::SplitPath(path, folder, name, extension);
        extension = extension.toLower();
        if (extension == QStringLiteral(".ivor") || extension == QStringLiteral(".pdf")) m_pdfPath = argument;
    }
    if (found != ErrorNone) RecordError(found, text(CorvaneText::kArgExtra).arg(argument));
}
