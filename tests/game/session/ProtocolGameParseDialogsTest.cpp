#include "game/session/ServerMessagesFixture.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <vector>

// Text windows, hints, map marks, quests and modal dialogs, read by the version and features in
// force and handed on whole.
namespace
{

std::string text(const std::string& value)
{
    return le16(uint16(value.size())) + value;
}

// a modal dialog's two lists, then the two id bytes 3 and 4 and its flag
std::string modalDialog(int flag)
{
    return bytes({250}) + le32(70) + text("Title") + text("Pick") + bytes({2}) + text("Ok") + bytes({1}) + text("No") +
           bytes({2}) + bytes({1}) + text("red") + bytes({9}) + bytes({3, 4, flag});
}

const MessageCase DialogCases[] = {
    // before 1010 the item is its id alone, from then on an item record
    {"edit_text_by_item_id",
     860,
     {},
     bytes({150}) + le32(5) + le16(60000) + le16(200) + text("abc") + text("me"),
     {"onEditText(5,60000,200,abc,me,)"}},
    {"edit_text_by_item_record_with_date",
     1010,
     {Qrv::GameEditTextDate},
     bytes({150}) + le32(5) + le16(104) + le16(12) + le16(200) + text("abc") + text("me") + text("today"),
     {"onEditText(5,104,200,abc,me,today)"}},
    {"edit_list", 860, {}, bytes({151, 3}) + le32(8) + text("names"), {"onEditList(8,3,names)"}},
    {"automap_flag_added",
     860,
     {},
     bytes({221}) + le16(10) + le16(20) + bytes({7, 4}) + text("cave"),
     {"onAddAutomapFlag(p10:20:7,4,cave)"}},
    {"automap_flag_kept_by_a_zero",
     860,
     {Qrv::GameAutomapRemove},
     bytes({221}) + le16(10) + le16(20) + bytes({7, 4}) + text("cave") + bytes({0}),
     {"onAddAutomapFlag(p10:20:7,4,cave)"}},
    {"automap_flag_removed",
     860,
     {Qrv::GameAutomapRemove},
     bytes({221}) + le16(10) + le16(20) + bytes({7, 4}) + text("cave") + bytes({2}),
     {"onRemoveAutomapFlag(p10:20:7,4,cave)"}},
    {"quest_log",
     860,
     {},
     bytes({240}) + le16(2) + le16(1) + text("Rats") + bytes({0}) + le16(2) + text("Orcs") + bytes({5}),
     {"onQuestLog({{1 Rats false} {2 Orcs true}})"}},
    {"quest_line",
     860,
     {},
     bytes({241}) + le16(2) + bytes({1}) + text("Camp") + text("Find it"),
     {"onQuestLine(2,{{Camp Find it}})"}},
    // above 970 the wire has B before A; A and B are handed on fifth and sixth
    {"modal_dialog_at_971",
     971,
     {},
     modalDialog(1),
     {"onModalDialog(70,Title,Pick,{{1 Ok} {2 No}},4,3,{{9 red}},true)"}},
    {"modal_dialog_at_970",
     970,
     {},
     modalDialog(2),
     {"onModalDialog(70,Title,Pick,{{1 Ok} {2 No}},3,4,{{9 red}},false)"}},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, MessageEvent, ::testing::ValuesIn(DialogCases), CaseByName());

// counts the rest of the message cannot hold
const MessageCase CountCases[] = {
    {"quests", 860, {}, bytes({240}) + le16(65535) + le16(1) + text("") + bytes({0}), {}},
    {"quest_entries", 860, {}, bytes({241}) + le16(1) + bytes({255}) + text("") + text(""), {}},
    {"dialog_choices",
     860,
     {},
     bytes({250}) + le32(1) + text("") + text("") + bytes({0, 250}) + text("") + bytes({1}),
     {}},
    {"channels", 860, {}, bytes({171, 255}) + le16(1) + text(""), {}},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, MessageListCount, ::testing::ValuesIn(CountCases), CaseByName());

} // namespace
