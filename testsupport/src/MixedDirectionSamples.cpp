/*
 * Describes two named pages that mix Japanese with Latin text and horizontal headings with
 * vertical columns, the second with its headings at the left.
 */
#include "testsupport/MixedDirectionSamples.h"

namespace testsupport {

std::vector<MixedDirectionSample> mixedDirectionSamples() {
    MixedDirectionPage gazette;
    gazette.header = "平成20年4月25日 金曜日 官報 第4817号";
    // A tier is a heading and its columns in reading order; the page draws the first column
    // rightmost.
    gazette.tiers = {{"tracking 文字ツメ (mojitsume) kerning",
                      {"文字の間隔を詰めて組む方法です", "縦書きの本文は右から左へ進む", "見出しは横書きで段の上にある",
                       "読む順番は見出しから本文へと"}},
                     {"字間の調整", {"次の段も同じように右から読む", "行の長さは段の高さで決まる"}}};
    MixedDirectionPage manual;
    manual.headingAtRight = false;
    manual.header = "第3章 組版の基本 (typesetting)";
    manual.tiers = {{"Kerning 文字詰め",
                     {"組版の用語を順に見ていきます", "最初は字間を詰める方法です", "次に行間の取り方を学びます",
                      "最後に字送りを確かめます"}},
                    {"Tracking and leading", {"字送りは文字の幅で決まります", "行送りは行の高さで決まります"}}};
    return {{"gazette", gazette}, {"manual", manual}};
}

} // namespace testsupport
