// Static helpers of the controls library: unit conversions, line geometry, number
// texts, paths and files, list numbering and full-width to half-width folding.
#pragma once

#include "brasken_export.h"

#include <functional>

#include <QImage>
#include <QPoint>
#include <QString>

class QIODevice;
class QMimeData;

class BRASKEN_EXPORT CRVCommon {
public:
    // --- Lengths. Display units are pixels at a caller's resolution; every value is
    // single precision and the order of operations is fixed, since stored areas
    // were computed with exactly these formulas.
    static float disp2Twip(float value, float dpi); // value / dpi × 1440
    static float disp2Pt(float value, float dpi);   // disp2Twip / 20
    static float twip2Disp(float value, float dpi); // value / 1440 × dpi
    static float mm2Disp(float value, float dpi);   // twip2Disp(mm2Twip(value))
    static float pt2Disp(float value, float dpi);   // value / 72 × dpi
    static float mm2Twip(float value);
    static float pt2Twip(float value);
    static float twip2Mm(float value);
    static float twip2Pt(float value);
    // Screen pixels at the primary screen's horizontal logical resolution (96 when
    // there is no screen), read anew on each call.
    static float pt2Px(float value);
    static float px2Pt(float value);
    static float px2Twip(float value);
    static float twip2Px(float value);
    static int screenDpi();
    // The Win32 MulDiv: a × b / c in 64 bits, rounded half away from zero; −1 when
    // c is 0 or the result does not fit in 32 bits.
    static int mulDiv(int a, int b, int c);

    // --- Line geometry on integer points.
    // Shortens p1–p2 at its p2 end by length (a negative length lengthens it). A
    // segment without length is left alone.
    static void cutLine(QPoint& p1, QPoint& p2, float length);
    // Moves the segment sideways by distance: to +y for a segment running in +x.
    static void parallelTranslationLine(QPoint& p1, QPoint& p2, float distance);

    // --- Number texts.
    // Plain decimal digits with at most one point; −1 for any other character, 0
    // when nothing converts (empty text, a lone point, out of float range).
    static float qxStr2Float(const QString& text);
    // "%f" of the value cut (not rounded) to digits decimals.
    static QString strDecDigit(float value, int digits);

    // --- Strings of the program. The program installs its string table at start-up;
    // until then every id gives an empty text.
    static void setStringLoader(std::function<QString(unsigned id)> loader);
    // String id; with a prefix id, "prefix\id" (a settings group path).
    static QString loadString(unsigned id, unsigned prefix = 0);

    // --- Folders and paths.
    // XDG config folder / string a / string b / string c /, created when missing;
    // empty when there is no config folder.
    static QString getAppDataFolderPath(int a, int b, int c);
    // The folder of the running program, with a trailing '/'.
    static QString getModuleFolderPath();
    // path relative to the folder holding baseFile; a relative path is returned as is.
    static QString fullPathToRelativePath(const QString& path, const QString& baseFile);
    // path joined to folder and cleaned; an absolute path is returned as is.
    static QString relativePathToFullPath(const QString& path, const QString& folder);
    // The local path of a "file:" URI; any other text is already a path.
    static QString pathFromUri(const QString& text);

    // --- Files.
    // True when "%PDF-1." or "%PDF-2." starts within the first 1024 bytes read
    // from the device's current position.
    static bool isPdfFile(QIODevice* device);
    static bool isPdfFile(const QString& path);
    // Throws the text of string id followed by text (a CRVIssuedError).
    [[noreturn]] static void issueError(int id, const QString& text);
    // Debug lines go to stderr, and only once enabled (no log file is written).
    static void setDebugLogEnabled(bool enabled);
    static void keepDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Copies the program's resource ":/File/<id>" to path; false when the resource
    // does not exist or the file cannot be written.
    static bool extractFileFromResource(unsigned id, const QString& path);
    // Opens the document with the desktop's program for it.
    static void findAndShellExecute(const QString& path);
    // A bitmap file as an image; a null image when it cannot be read.
    static QImage loadBitmapFile(const QString& path);
    // Clipboard data holding the text; the caller owns it (and hands it to the clipboard).
    static QMimeData* textToClipHandle(const QString& text);

    // --- List numbering and character folding.
    // a … z, aa … az, ba …: 26 is "z", 27 "aa"; "0" for 0; upper case when letterCase is 'A'.
    static QString formatNumericAlphabet(int value, QChar letterCase);
    // Roman numerals 1 to 4999; other values as decimal digits; upper case when letterCase is 'I'.
    static QString formatNumericRoman(int value, QChar letterCase);
    // Full-width forms of printable ASCII to their ASCII characters (see the table).
    static QChar tchZen2Han(QChar c);
    static void strZen2Han(QString& text);

    static const QString m_hanStr;
    static const QString m_zenStr;
};
