// The program's command line: switches of the batch mode, their values and the first error
// found in their combination. Parsing writes nothing; the application reports the result.
#pragma once

#include "corvane_cmdline_export.h"

#include <cstdint>

#include <QString>
#include <QStringList>

class CORVANE_CMDLINE_EXPORT CKTCommandLineInfo {
public:
    enum Flag : uint32_t {
        FlagPdf = 0x00000001,          // /D <path>
        FlagPassword = 0x00000002,     // /PASSWORD <password>
        FlagOutput = 0x00000010,       // /O <path>
        FlagRepeat = 0x00000020,       // /TR
        FlagTemplate = 0x00001000,     // /T <path>
        FlagFormat = 0x00002000,       // /P [@TEXT|@HTML]
        FlagApplyOptions = 0x00010000, // /TO
        FlagApplyEdits = 0x00020000,   // /TE
        FlagVersion = 0x01000000,      // /V
        FlagHelp = 0x02000000,         // /H or /?
        FlagPlain = 0x40000000,        // a plain argument
        FlagLauncher = 0x80000000,     // the console launcher's token, first of all
    };

    // Errors: 1 a value missing, 2 a switch unknown or out of place, 3 a switch repeated, an
    // argument out of place or a value that does not fit.
    enum Error : int {
        ErrorNone = 0,
        ErrorMissingValue = 1,
        ErrorBadSwitch = 2,
        ErrorBadUse = 3
    };

    CKTCommandLineInfo() = default;
    ~CKTCommandLineInfo();
    CKTCommandLineInfo(const CKTCommandLineInfo&) = delete;
    CKTCommandLineInfo& operator=(const CKTCommandLineInfo&) = delete;

    // Parses the arguments after the program name. A token beginning with "-" (but not "-"
    // alone), or with "/" and holding no further "/" and no ".", is a switch (that character
    // removed); any other token, an absolute path among them, is a value or a plain argument.
    void Parse(const QStringList& arguments);
    static bool IsSwitchToken(const QString& token);
    // One token, as Parse hands them over.
    void ParseParam(const QString& token, bool isSwitch, bool isLast);

    uint32_t Flags() const { return m_flags; }
    bool Has(Flag flag) const { return (m_flags & flag) != 0; }
    int Error() const { return m_error; }
    // What the first error was about (the argument, and what is wrong with it), for the user.
    const QString& ErrorDetail() const { return m_errorDetail; }
    // Records an error of the combination check, with what it is about, unless one is
    // recorded already.
    void RecordError(int error, const QString& detail = QString());

    const QString& PdfPath() const { return m_pdfPath; }
    // In memory only; overwritten when this object goes. "-" asks for the password to be read
    // from standard input.
    const QString& Password() const { return m_password; }
    // The password read from where the command line said (the old value is overwritten).
    void SetPassword(const QString& password);
    const QString& OutputPath() const { return m_outputPath; }
    const QString& TemplatePath() const { return m_templatePath; }
    const QString& Format() const { return m_format; }
    int RepeatTemplate() const { return m_repeat; }
    int ApplyTemplateOptions() const { return m_applyOptions; }
    int ApplyEditedTexts() const { return m_applyEdits; }
    // The file the command line names for opening: the plain argument, else the /D path; empty
    // after an error or for help alone.
    const QString& FileName() const { return m_fileName; }

private:
    // Processes the pending switch (name without its marker) with value, or null for none.
    void ParseSwitch(const QString* value);
    void ProcessSwitch(const QString& name, const QString* value);
    void ProcessPlain(const QString& argument, bool isLast);

    // The switch as typed, marker and all, for messages.
    QString SwitchAsTyped(const QString& name) const;

    QString m_pendingSwitch;
    bool m_hasPending = false;
    QString m_token;        // the token Parse is at, as typed
    QString m_pendingToken; // the pending switch as typed
    QString m_switchToken;  // the switch being processed as typed
    QString m_errorDetail;
    uint32_t m_flags = 0;
    int m_error = ErrorNone;
    QString m_pdfPath;
    QString m_password;
    QString m_outputPath;
    QString m_templatePath;
    QString m_format;
    int m_repeat = 0;
    int m_applyOptions = 0;
    int m_applyEdits = 0;
    QString m_plainArgument;
    QString m_fileName;
};
