/*
 * Builds the texts that need more than a constant: the version line, the usage lines and formats
 * with a value filled in. Both FormatText overloads go through fillFirst and differ in the marker
 * they look for. The sources are UTF-8 and are decoded to QString on each call.
 */
#include "corvane_res/AppTexts.h"

namespace CorvaneText {

QString VersionText() {
    // The three parts go into one arg call, which fills all places in a single pass, so a "%1"
    // inside a part would not be filled again.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(kProductName), QString::fromUtf8(kReleaseName), QString::fromUtf8(kBuildStamp));
}

QStringList UsageLines() {
    static const char* const lines[] = {
        "使用法:CorvaneCmd",
        " [/D <filepath>]",
        "   PDFファイルパスを指定します。",
        " [/PASSWORD <password>]",
        "   PDFファイルのパスワードを指定します。",
        "   - を指定すると標準入力の1行目から読み取ります（コマンドラインに残りません）。",
        "   /PASSWORD を指定しない場合、環境変数 CORVANE_PASSWORD_FD があれば、その番号のファイル記述子から読み取ります。",
        " [/O <filepath>]",
        "   抽出情報(ivor)またはテキスト(txt、html)ファイルパスを指定します。",
        " [/T <filepath>]",
        "   抽出情報テンプレート(tvor)ファイルパスを指定します。/Tを指定した場合は/Pの指定が必須です。",
        " [/P <@TEXT or @HTML>]",
        "   テキスト(txt、html)ファイルに保存する場合のファイル形式を指定します（小文字指定は不可）。",
        "   /Tを指定しない場合は、全ページを解析した結果（/Dが抽出情報(ivor)の場合はその内容）をこの形式で保存します。",
        " [/TR]",
        "   抽出情報テンプレート(tvor)ファイルのページ数がPDFファイルより少ない場合にテンプレートを繰り返し適用します。",
        "   /Tを指定した場合のみ有効です。",
        " [/TO]",
        "   抽出情報テンプレート(tvor)ファイルに設定されたオプションを適用します。",
        "   /Tを指定した場合のみ有効です。",
        " [/TE]",
        "   抽出情報テンプレート(tvor)ファイルに含まれるテキスト枠の編集内容を適用します。",
        "   /Tを指定した場合のみ有効です。",
        "",
        "",
        " [/V]",
        "   バージョン情報を表示します。",
        " [/H]",
        "   ヘルプを表示します。",
        "",
    };
    QStringList result;
    for (const char* line : lines) result << QString::fromUtf8(line);
    return result;
}

namespace {
// Replaces the first "%<conversion>" of format by value.
QString fillFirst(const char* format, char conversion, const QString& value) {
    QString text = QString::fromUtf8(format);
    const QString marker = QStringLiteral("%") + QLatin1Char(conversion);
    const qsizetype at = text.indexOf(marker);
    // The first marker alone is replaced, and a format without it comes back unchanged. "%d " with
    // 12 becomes "12 ".
    if (at >= 0) text.replace(at, marker.size(), value);
    return text;
}
} // namespace

// The argument's type picks the marker: text fills "%s", a number fills "%d".
QString FormatText(const char* format, const QString& text) { return fillFirst(format, 's', text); }
QString FormatText(const char* format, long long number) { return fillFirst(format, 'd', QString::number(number)); }

} // namespace CorvaneText
