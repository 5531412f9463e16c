/*
 * Checks that a tagged PDF is sound, and drives the tagging on behalf of a test. The command-line
 * tools qpdf, pdfinfo and pdftoppm run as child processes, and their output is reduced to strings
 * a test can compare. The content check works in process instead: it loads the parent tree first,
 * then walks each page's operators and the forms they draw, gathering faults in one report.
 * ExpectSoundTaggedPdf combines these checks. A test opens its document first, which puts the
 * source on disk and its path into the application data, then adds areas and tags.
 */
#include "TaggedFixture.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFOperators.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFQPDF.h"
#include "corvane_tagged/CTaggedPdfExport.h"

using QXCommonNS::QXPtr;
using namespace QXPDFNS;

namespace taggedtest {

// Returns standard output and standard error as one text, so a caller can show the reason for a
// failure. The status, which may be null, receives the exit code, or -1 when the program cannot be
// started or crashes.
std::string RunProgram(const QString& program, const QStringList& arguments, int* status, const QString& sandbox) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!sandbox.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each variable gets a folder of its own name below the sandbox, such as sandbox/HOME, so
        // the program finds neither the user's settings nor their temporary files through these
        // variables. XDG_RUNTIME_DIR has to be accessible to its owner alone, hence the
        // permissions.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
            const QString folder = sandbox + u'/' + QString::fromLatin1(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(name), folder);
        }
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        if (status) *status = -1;
        return "cannot start " + program.toStdString();
    }
    process.waitForFinished(300000);
    if (status) *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAll().toStdString();
}

// Returns an empty string on success. qpdf also exits with a nonzero code for mere warnings, so
// these count as failures, as does a qpdf that cannot be started.
std::string QpdfCheck(const QString& pdf, const QString& password) {
    QStringList arguments{QStringLiteral("--check")};
    if (!password.isEmpty()) arguments << QStringLiteral("--password=") + password;
    arguments << pdf;
    int status = 0;
    const std::string output = RunProgram(QStringLiteral("qpdf"), arguments, &status);
    return status == 0 ? std::string() : output;
}

namespace {

QStringList PdfinfoArguments(const char* option, const QString& pdf, const QString& password) {
    QStringList arguments{QString::fromLatin1(option)};
    if (!password.isEmpty()) arguments << QStringLiteral("-upw") << password;
    arguments << pdf;
    return arguments;
}

// An element line of pdfinfo's structure output: its indentation and type ("P (block)" -> "P").
bool ElementLine(const std::string& line, std::string& indent, std::string& type) {
    // Lines that do not begin with a letter after their spaces are refused; this keeps the quoted
    // text lines of the structure text apart from the elements.
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[start]))) return false;
    indent = line.substr(0, start);
    // When neither a space nor a colon follows, the length becomes huge and substr takes the rest
    // of the line.
    type = line.substr(start, line.find_first_of(" :", start) - start);
    return true;
}

} // namespace

// The indentation stays in each entry, so comparing two lists compares the nesting as well as the
// types.
std::vector<std::string> StructureOf(const QString& pdf, const QString& password) {
    std::istringstream in(RunProgram(QStringLiteral("pdfinfo"), PdfinfoArguments("-struct", pdf, password)));
    std::vector<std::string> out;
    for (std::string line, indent, type; std::getline(in, line);)
        if (ElementLine(line, indent, type)) out.push_back(indent + type);
    return out;
}

// An element line closes the entry before it and opens the next. The lines P, "Hel" and "lo" give
// the single entry "P: Hello"; an element without text lines gives no entry.
std::vector<std::string> StructTextOf(const QString& pdf, const QString& password) {
    std::istringstream in(RunProgram(QStringLiteral("pdfinfo"), PdfinfoArguments("-struct-text", pdf, password)));
    std::vector<std::string> out;
    std::string current, text;
    bool any = false;
    const auto flush = [&] {
        if (any) out.push_back(current + ": " + text);
        text.clear();
        any = false;
    };
    // The texts of one element's marked contents are one entry.
    for (std::string line, indent, type; std::getline(in, line);) {
        if (ElementLine(line, indent, type)) {
            flush();
            current = type;
            continue;
        }
        // Takes everything from the first quote to the last, so quotes within the text survive. A
        // line with a single quote has both positions equal and is ignored.
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open) {
            text += line.substr(open + 1, close - open - 1);
            any = true;
        }
    }
    // No element line follows the last text, so its entry has to be closed here.
    flush();
    return out;
}

// Renders both files at 72 dpi into a temporary folder and compares the images byte by byte, so
// one differing pixel is a difference. An empty string means that all pages match.
std::string RenderDifference(const QString& before, const QString& after, const QString& password) {
    QTemporaryDir dir;
    const auto render = [&](const QString& pdf, const QString& prefix) {
        QStringList arguments{QStringLiteral("-r"), QStringLiteral("72")};
        if (!password.isEmpty()) arguments << QStringLiteral("-upw") << password;
        arguments << pdf << dir.filePath(prefix);
        int status = 0;
        const std::string output = RunProgram(QStringLiteral("pdftoppm"), arguments, &status);
        return status == 0 ? std::string() : output;
    };
    if (std::string e = render(before, "a"); !e.empty()) return "pdftoppm failed on the source: " + e;
    if (std::string e = render(after, "b"); !e.empty()) return "pdftoppm failed on the tagged PDF: " + e;
    // pdftoppm pads page numbers with zeros to equal width, so order by name is page order and
    // equal indexes in the two lists mean the same page.
    const QStringList a = QDir(dir.path()).entryList({QStringLiteral("a-*")}, QDir::Files, QDir::Name);
    const QStringList b = QDir(dir.path()).entryList({QStringLiteral("b-*")}, QDir::Files, QDir::Name);
    if (a.size() != b.size() || a.isEmpty()) return "page counts differ";
    for (qsizetype i = 0; i < a.size(); ++i) {
        QFile fa(dir.filePath(a[i])), fb(dir.filePath(b[i]));
        if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.readAll() != fb.readAll())
            return "page " + std::to_string(i + 1) + " renders differently";
    }
    return {};
}

namespace {

// Holds the parent tree as a map from the structure parents number to its entry. ReadParentTree
// must fill the map before ParentsOf and Walk use it. The report belongs to the caller and must
// outlive the checker.
struct Checker {
    QXPDF& doc;
    ContentReport& report;
    std::map<long long, QPDFObjectHandle> parents;

    void Fault(const std::string& where, const std::string& what) {
        // Keeps the first 40 faults, so a thoroughly broken file does not flood the test output.
        if (report.faults.size() < 40) report.faults.push_back(where + ": " + what);
    }

    // Flattens a number tree, in which leaves hold /Nums and inner nodes hold /Kids. The depth
    // limit ends the descent if a node leads back to itself.
    void ReadParentTree(QPDFObjectHandle node, int depth) {
        if (!node.isDictionary() || depth > 32) return;
        QPDFObjectHandle nums = node.getKey("/Nums");
        if (nums.isArray())
            for (int i = 0; i + 1 < nums.getArrayNItems(); i += 2)
                if (nums.getArrayItem(i).isInteger()) parents[nums.getArrayItem(i).getIntValue()] = nums.getArrayItem(i + 1);
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray())
            for (int i = 0; i < kids.getArrayNItems(); ++i) ReadParentTree(kids.getArrayItem(i), depth + 1);
    }

    // Accepts a page dictionary or a form stream. Null comes back when there is no number or the
    // tree lacks it, and Walk then reports each MCID of that content.
    QPDFObjectHandle ParentsOf(QPDFObjectHandle dict) {
        if (dict.isStream()) dict = dict.getDict();
        QPDFObjectHandle key = dict.isDictionary() ? dict.getKey("/StructParents") : QPDFObjectHandle::newNull();
        if (!key.isInteger()) return QPDFObjectHandle::newNull();
        auto it = parents.find(key.getIntValue());
        return it == parents.end() ? QPDFObjectHandle::newNull() : it->second;
    }

    // Remembers the graphics state depth and whether a text object was open when the mark began,
    // because the mark must end in the same situation.
    struct Open {
        bool tagging;
        int q;
        bool text;
    };

    // Follows one content stream and calls itself for each form drawn. MCIDs, open marks and
    // levels start afresh in every call, since a form numbers its own marks; only whether the
    // drawing stands inside a tagging mark is handed down. A form drawn twice is walked and
    // counted twice.
    void Walk(QXPDFPage& page, QXPDFContent& content, const std::string& where, QPDFObjectHandle parentList,
              bool insideMark, int depth) {
        std::vector<Open> open;
        std::set<int> mcids;
        int q = 0;
        bool text = false;
        const auto marked = [&] {
            if (insideMark) return true;
            for (const Open& o : open)
                if (o.tagging) return true;
            return false;
        };
        while (QXPtr<QXPDFOperator> op = content.nextOperator(OC_All)) {
            const QXPDFNameEnum e = op->getOperatorEnum();
            const uint32_t category = op->getOperatorCategory();
            const std::string at = where + " operator " + std::to_string(op->getOperatorNo());
            switch (e) {
            case QXPDFNameEnum::q: ++q; continue;
            case QXPDFNameEnum::Q:
                // With a mark begun at depth 2, a Q going from 3 to 2 is fine, while one going
                // from 2 to 1 is a fault.
                if (!open.empty() && q - 1 < open.back().q) Fault(at, "Q closes a level opened inside a mark");
                --q;
                continue;
            case QXPDFNameEnum::BT: text = true; continue;
            case QXPDFNameEnum::ET:
                if (!open.empty() && open.back().text) Fault(at, "ET inside a mark begun in the text object");
                text = false;
                continue;
            case QXPDFNameEnum::BMC:
            case QXPDFNameEnum::BDC: {
                const bool artifact = op->getNameOperand(0) == QXPDFNameEnum::Artifact;
                int mcid = -1;
                if (op->isA(QXPDFOperatorBeginMarkedContentProperty::TYPE_ID)) {
                    auto properties = static_cast<QXPDFOperatorBeginMarkedContentProperty&>(*op).getProperty();
                    if (properties && properties->isDictionary())
                        if (auto m = properties->getKey(QXPDFName(QXPDFNameEnum::MCID)); m && m->isInteger())
                            mcid = int(m->getInteger());
                }
                // A mark with neither the Artifact tag nor an MCID tags nothing, so it may enclose
                // or sit inside tagging marks and does not cover what is painted.
                const bool tagging = artifact || mcid >= 0;
                // Asked before the mark is added to the open ones, as it would otherwise count as
                // being inside itself.
                if (tagging && marked()) Fault(at, "a tagging mark inside another");
                if (mcid >= 0) {
                    ++report.marks;
                    if (!mcids.insert(mcid).second) Fault(at, "MCID " + std::to_string(mcid) + " appears twice");
                    QPDFObjectHandle element =
                        parentList.isArray() && mcid < parentList.getArrayNItems() ? parentList.getArrayItem(mcid)
                                                                                   : QPDFObjectHandle::newNull();
                    if (!element.isDictionary()) Fault(at, "MCID " + std::to_string(mcid) + " is not in the parent tree");
                }
                if (artifact) ++report.artifacts;
                open.push_back(Open{tagging, q, text});
                continue;
            }
            case QXPDFNameEnum::EMC:
                if (open.empty()) {
                    Fault(at, "EMC without a mark");
                    continue;
                }
                if (open.back().q != q || open.back().text != text) Fault(at, "EMC at another level than its mark");
                // The mark is closed even after a mismatch, so the operators that follow are not
                // measured against it again.
                open.pop_back();
                continue;
            default: break;
            }
            // The operator n ends a path without painting it and therefore needs no mark. Drawing
            // a form is not counted as painting either; its content is checked operator by
            // operator below.
            const bool paints = (category & (OC_TextShowing | OC_XObjectImage | OC_Shading)) || e == QXPDFNameEnum::BI ||
                                ((category & OC_PathPainting) && e != QXPDFNameEnum::n);
            if (paints && !marked()) Fault(at, "paints outside a mark");
            if ((category & OC_XObjectForm) && depth < 16) {
                QXPtr<QXPDFOperatorXObjectForm> form = op;
                QXPtr<QXPDFForm> f = form ? form->getForm() : nullptr;
                if (!f) continue;
                if (QXPtr<QXPDFContent> inner = page.beginContent(f.get(), &content))
                    Walk(page, *inner, where + " form " + std::to_string(f->getObjectId().objectNumber),
                         ParentsOf(f->getHandle()), marked(), depth + 1);
            }
        }
        if (!open.empty()) Fault(where, "marks left open at the end");
    }
};

} // namespace

ContentReport CheckContents(const QString& pdf, const QString& password) {
    ContentReport report;
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) {
        report.faults.push_back("cannot read " + pdf.toStdString());
        return report;
    }
    const QByteArray bytes = file.readAll();
    QXPtr<QXPDF> doc(new QXPDF());
    const icu::UnicodeString pw = icu::UnicodeString::fromUTF8(password.toStdString());
    int opened = doc->beginMemory(bytes.constData(), size_t(bytes.size()), pw);
    // Only this result leads to a second attempt with the password; any nonzero result left after
    // it ends the check with a fault.
    if (opened == 2049) opened = doc->setPassword(pw);
    if (opened != 0) {
        report.faults.push_back("cannot open " + pdf.toStdString());
        return report;
    }
    Checker checker{*doc, report, {}};
    QPDFObjectHandle root = QXPDFNS::qpdfOf(*doc)->getRoot().getKey("/StructTreeRoot");
    // Without a structure tree the parent map stays empty, but the pages are still walked and
    // their marks counted.
    if (!root.isDictionary()) report.faults.push_back("no structure tree root");
    else checker.ReadParentTree(root.getKey("/ParentTree"), 0);
    for (int n = 1; n <= doc->getPageCount(); ++n) {
        QXPtr<QXPDFPage> page = doc->getPage(n);
        QXPtr<QXPDFContent> content = page->beginContent();
        checker.Walk(*page, *content, "page " + std::to_string(n), checker.ParentsOf(page->getHandle()), false, 0);
    }
    return report;
}

namespace {
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
} // namespace

void ExpectSoundTaggedPdf(const QString& source, const QString& tagged, const QString& password) {
    EXPECT_EQ(QpdfCheck(tagged, password), "");
    EXPECT_EQ(RenderDifference(source, tagged, password), "");
    const ContentReport report = CheckContents(tagged, password);
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    const std::vector<std::string> structure = StructureOf(tagged, password);
    // Must stop the function here, because front() on an empty list is undefined.
    ASSERT_FALSE(structure.empty());
    EXPECT_EQ(structure.front(), "Document");
}

void TaggedTest::SetUp() {
    DocumentTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
}

// The same bytes go to the source file and to open, so the path in the application data and the
// opened document agree. The file is closed first so that its content is fully written.
void TaggedTest::OpenDocument(const std::string& pdf, const QString& password) {
    QFile file(SourcePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.data(), qint64(pdf.size()));
    file.close();
    open(pdf, 0, password);
    Tallowin::CGleanerAppData& data = host->GetGleanerAppData();
    data.work_pdf_path = SourcePath();
    data.password = password;
}

// The output order counts on across pages and types, while the id is the position within the list
// of one type: the third area of a type gets 3. The returned reference may dangle once another
// area is added to the same list.
Tallowin::CGleanerArea& TaggedTest::AddArea(int page, int type, double left, double top, double right, double bottom) {
    Tallowin::CGleanerArea a;
    a.area_type = type;
    a.rect = Tallowin::GleanerRect(disp(left), disp(top), disp(right), disp(bottom));
    a.output_order = nextOrder++;
    QList<Tallowin::CGleanerArea>& list = pageData(page).ListForType(type);
    a.id = int(list.size()) + 1;
    list.append(a);
    return list.last();
}

// The message is optional; the result of the export is passed on unchanged.
int TaggedTest::Tag(const QString& name, QString* message) {
    QString text;
    const int result = CTaggedPdfExport::SaveTaggedPdf(services, Out(name), host->currentPage, text);
    if (message) *message = text;
    return result;
}

} // namespace taggedtest
