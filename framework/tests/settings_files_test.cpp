/*
 * Pins down the byte layout of two settings records, their exchange with the session, and the
 * rules that derive a full colour table from a few base colours. Offset tests compare raw bytes,
 * because a round trip alone would still pass if writer and reader had both moved a field.
 * Round-trip tests then check that the values survive and that blank padding is dropped again. The
 * patch tests encode a sample and change part of it, so the rest shows whether other bytes were
 * kept. The tests share helpers but no state.
 */
#include "framework/settings_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb::framework {
namespace {

// Takes the size explicitly, so zero bytes stay in the text. Nothing is checked here: at + size
// must stay within the record.
std::string bytes_text(const SettingsRecord& bytes, std::size_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + at, size);
}

TEST(QxConfig, WritesEveryFieldAtItsOffset) {
    QxConfig config{"B:", "DATA\\", "CUSTOMER", 1, "E", 0x0102};
    SettingsRecord bytes = encode_qx_config(config);
    EXPECT_EQ(bytes_text(bytes, 0, 2), "B:");
    // The directory has 5 characters, so 59 blanks fill its 64-byte field up to the database name
    // at byte 66.
    EXPECT_EQ(bytes_text(bytes, 2, 64), "DATA\\" + std::string(59, ' '));
    EXPECT_EQ(bytes_text(bytes, 66, 8), "CUSTOMER");
    EXPECT_EQ(bytes[74], 1);
    EXPECT_EQ(bytes[75], 0);
    EXPECT_EQ(bytes[76], 'E');
    // 0x0102 has two different bytes, so this pair proves that the low byte comes first.
    EXPECT_EQ(bytes[77], 0x02);
    EXPECT_EQ(bytes[78], 0x01);
}

TEST(QxConfig, ReadsBackWhatItWrote) {
    // Short and empty texts are stored padded with blanks, which reading must strip again; -1
    // shows that the help mode is read back as a signed number.
    QxConfig config{"A:", "", "SHORT", -1, "", 0};
    QxConfig back;
    ASSERT_TRUE(decode_qx_config(encode_qx_config(config), &back));
    EXPECT_EQ(back.data_drive, "A:");
    EXPECT_EQ(back.data_dir, "");
    EXPECT_EQ(back.database_name, "SHORT");
    EXPECT_EQ(back.help_mode, -1);
    EXPECT_EQ(back.printer_letter, "");
    EXPECT_EQ(back.adapter_type, 0);
}

TEST(QxConfig, RefusesRecordsWeDidNotWrite) {
    SettingsRecord good = encode_qx_config({"C:", "Q\\", "X", 0, "", 0});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> no_drive(good.begin(), good.end());
    no_drive[0] = '1';
    std::vector<std::uint8_t> control(good.begin(), good.end());
    // The directory starts at byte 2, so this replaces its second character.
    control[3] = '\n';
    // The adapter type takes bytes 77 and 78; a copy of the first 78 bytes ends at byte 77 and so
    // lacks the high byte.
    const Case cases[] = {
        {"empty", {}},
        {"cut before the adapter type", std::vector<std::uint8_t>(good.begin(), good.begin() + 78)},
        {"drive not a letter", no_drive},
        {"control character in the directory", control},
    };
    for (const Case& c : cases) {
        // A refused record must leave the caller's struct as it was, so out starts with a
        // directory that no case contains.
        QxConfig out{"Z:", "KEEP", "", 0, "", 0};
        EXPECT_FALSE(decode_qx_config(c.bytes, &out)) << c.what;
        EXPECT_EQ(out.data_dir, "KEEP") << c.what;
    }
}

TEST(QxConfig, SessionRoundTrip) {
    SessionRecord from{};
    from.data_drive = "D:";
    from.data_dir = "SALES\\";
    from.database.name = "LEDGER";
    from.help_mode = 1;
    from.printer_letter = "B";
    from.screen_adapter_type = 1;
    QxConfig back;
    ASSERT_TRUE(decode_qx_config(encode_qx_config(qx_config_from_session(from)), &back));
    // The target starts zeroed, so the values expected below can only have come through the
    // encoded bytes.
    SessionRecord to{};
    apply_qx_config(back, &to);
    EXPECT_EQ(to.data_drive.view(), "D:");
    EXPECT_EQ(to.data_dir.view(), "SALES\\");
    EXPECT_EQ(to.database.name.view(), "LEDGER");
    EXPECT_EQ(to.help_mode, 1);
    EXPECT_EQ(to.printer_letter.view(), "B");
    EXPECT_EQ(to.screen_adapter_type, 1);
}

// The eight colour numbers all differ, so a swapped pair cannot compare equal by chance. Three of
// the five index names stay empty to cover unused slots.
DrfRecord sample_drf() {
    DrfRecord drf;
    drf.screen_base = 14;
    drf.alternate_base = 3;
    drf.message_base = 12;
    drf.background = 1;
    drf.border = 2;
    drf.value = 11;
    drf.key = 4;
    drf.bar = 5;
    drf.index_names = {"CUSTNAME", "ZIP", "", "", ""};
    drf.index_flags = {1, 8, 0, 0, 0};
    drf.primary_index = 2;
    drf.display_mode = 3;
    drf.calc_mode = 0;
    drf.created = "01-02-1987";
    drf.updated = "12-31-1999";
    drf.input_form_letter = 'A';
    drf.report_letter = 'B';
    drf.label_letter = 'C';
    drf.search_letter = 'D';
    drf.fourth_letter = 'E';
    drf.beep_mode = 1;
    return drf;
}

TEST(Drf, FieldsSitAtTheirOffsets) {
    SettingsRecord bytes{};
    encode_drf(sample_drf(), &bytes);
    EXPECT_EQ(bytes[0], 14);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[14], 5);
    // Index names take 8 bytes each from byte 16: CUSTNAME fills its slot and ZIP is followed by 5
    // blanks.
    EXPECT_EQ(bytes_text(bytes, 16, 16), "CUSTNAMEZIP     ");
    // The record started as zeros, so blanks here show that unused names are written out rather
    // than skipped.
    EXPECT_EQ(bytes_text(bytes, 32, 24), std::string(24, ' '));
    EXPECT_EQ(bytes[56], 2);
    EXPECT_EQ(bytes[58], 3);
    EXPECT_EQ(bytes[62], 0);
    EXPECT_EQ(bytes_text(bytes, 64, 20), "01-02-198712-31-1999");
    EXPECT_EQ(bytes_text(bytes, 84, 5), "ABCDE");
    EXPECT_EQ(bytes[89], 1);
    // Index flags take two bytes each from byte 89, so the second sits at 91 and the five end just
    // before the beep mode at 99.
    EXPECT_EQ(bytes[91], 8);
    EXPECT_EQ(bytes[99], 1);
}

TEST(Drf, RoundTripAndShortRecords) {
    SettingsRecord bytes{};
    encode_drf(sample_drf(), &bytes);
    DrfRecord back = decode_drf(bytes);
    EXPECT_EQ(back.index_names[0], "CUSTNAME");
    EXPECT_EQ(back.index_names[1], "ZIP");
    EXPECT_EQ(back.index_names[2], "");
    EXPECT_EQ(back.index_flags[1], 8);
    EXPECT_EQ(back.primary_index, 2);
    EXPECT_EQ(back.search_letter, 'D');
    EXPECT_EQ(back.beep_mode, 1);
    // A record cut after the first index name reads the rest as zeros, never past its end.
    DrfRecord cut = decode_drf(std::span<const std::uint8_t>(bytes.data(), 24));
    // Names start at byte 16 and take 8 bytes, so a 24-byte record ends exactly behind CUSTNAME.
    EXPECT_EQ(cut.index_names[0], "CUSTNAME");
    EXPECT_EQ(cut.index_names[1], "");
    EXPECT_EQ(cut.primary_index, 0);
    EXPECT_EQ(cut.beep_mode, 0);
}

TEST(Drf, DefaultRecord) {
    ColourTable colours{};
    colours.screen.normal = {7, 1};
    colours.message.normal.foreground = 15;
    colours.border = 3;
    // Dates are written month first with leading zeros, so 9 March 1987 becomes 03-09-1987; a new
    // record carries the same day as created and updated.
    DrfRecord drf = default_drf(colours, {1987, 3, 9, 10, 0, 0, 0});
    EXPECT_EQ(drf.screen_base, 7);
    EXPECT_EQ(drf.background, 1);
    EXPECT_EQ(drf.message_base, 15);
    EXPECT_EQ(drf.border, 3);
    EXPECT_EQ(drf.created, "03-09-1987");
    EXPECT_EQ(drf.updated, "03-09-1987");
    EXPECT_EQ(drf.display_mode, 1);
    EXPECT_EQ(drf.calc_mode, 1);
    EXPECT_EQ(drf.beep_mode, 1);
    EXPECT_EQ(drf.primary_index, 0);
    EXPECT_EQ(drf.index_names[0], "");
    EXPECT_EQ(drf.input_form_letter, ' ');
}

TEST(Drf, ApplyTakesColoursUnlessMonochrome) {
    for (bool mono : {false, true}) {
        SessionRecord s{};
        s.colours.screen.normal = {7, 0};
        // A marker in the session keeps the record's colours out. The indexes, modes and letters
        // are expected to be taken in both runs.
        if (mono) s.mono_marker = "M";
        DrfRecord drf = sample_drf();
        drf.input_form_letter = ' ';
        apply_drf(drf, &s);
        EXPECT_EQ(s.colours.screen.normal.foreground, mono ? 7 : 14) << mono;
        EXPECT_EQ(s.colours.screen.normal.background, mono ? 0 : 1) << mono;
        EXPECT_EQ(s.colours.bar, mono ? 0 : 5) << mono;
        // Index slots count from 0 in the record and from 1 in the session, so index_names[0]
        // lands in indexes[1].
        EXPECT_EQ(s.database.indexes[1].name.view(), "CUSTNAME");
        EXPECT_EQ(s.database.indexes[2].flags, 8);
        EXPECT_EQ(s.database.primary_index, 2);
        EXPECT_EQ(s.display_mode, 3);
        EXPECT_EQ(s.calc_mode, 0);
        // A blank letter in the record becomes an empty text in the session.
        EXPECT_EQ(s.input_form_letter.view(), "");
        EXPECT_EQ(s.search_letter.view(), "D");
        EXPECT_EQ(s.report_letter.view(), "B");
    }
}

TEST(Drf, PatchIndexListKeepsOtherBytes) {
    SettingsRecord bytes{};
    encode_drf(sample_drf(), &bytes);
    // Byte 200 lies well behind the fields checked above, so it shows whether a patch rewrites
    // more than its own part.
    bytes[200] = 0xAB;
    DatabaseState db{};
    db.indexes[1].name = "ZIP";
    db.indexes[1].flags = 9;
    db.primary_index = 1;
    patch_index_list(db, &bytes);
    DrfRecord back = decode_drf(bytes);
    EXPECT_EQ(back.index_names[0], "ZIP");
    // The sample had ZIP with flags 8 in this slot. The database has no second index, so name and
    // flags must be cleared, not left over.
    EXPECT_EQ(back.index_names[1], "");
    EXPECT_EQ(back.index_flags[0], 9);
    EXPECT_EQ(back.index_flags[1], 0);
    EXPECT_EQ(back.primary_index, 1);
    EXPECT_EQ(back.screen_base, 14);
    EXPECT_EQ(back.created, "01-02-1987");
    EXPECT_EQ(bytes[200], 0xAB);
}

TEST(Drf, PatchModesAndLettersKeepsOtherBytes) {
    SettingsRecord bytes{};
    encode_drf(sample_drf(), &bytes);
    SessionRecord s{};
    s.display_mode = 2;
    s.calc_mode = 1;
    s.report_letter = "R";
    s.search_letter = "S";
    patch_modes_and_letters(s, &bytes);
    DrfRecord back = decode_drf(bytes);
    EXPECT_EQ(back.display_mode, 2);
    EXPECT_EQ(back.calc_mode, 1);
    // The sample had A here. An empty letter in the session overwrites it with a blank, just as R
    // and S replace B and D.
    EXPECT_EQ(back.input_form_letter, ' ');
    EXPECT_EQ(back.report_letter, 'R');
    EXPECT_EQ(back.label_letter, ' ');
    EXPECT_EQ(back.search_letter, 'S');
    EXPECT_EQ(back.index_names[0], "CUSTNAME");
    EXPECT_EQ(back.primary_index, 2);
}

// Only the screen set gets the background; the other two keep 0, so a derived background of 1 in
// them must come from the screen set.
ColourTable bases(std::uint8_t screen, std::uint8_t alternate, std::uint8_t message,
                  std::uint8_t background) {
    ColourTable t{};
    t.screen.normal = {screen, background};
    t.alternate.normal.foreground = alternate;
    t.message.normal.foreground = message;
    return t;
}

TEST(Colours, DerivationByDisplayType) {
    struct Case {
        std::int16_t type;
        std::uint8_t base;
        ColourPair highlight, reverse, blink;
    };
    // Other pairs' start values are zero, so "unchanged" reads as 0.
    const Case cases[] = {
        {4, 3, {19, 0}, {115, 0}, {83, 0}},
        {2, 3, {3, 0}, {0, 3}, {0, 3}},
        {0, 3, {11, 1}, {1, 3}, {17, 3}},
        {1, 12, {12, 1}, {1, 12}, {17, 12}},
    };
    // Type 4 only raises the foreground: 3 + 16 = 19, 3 + 112 = 115, 3 + 80 = 83. Type 2 keeps the
    // base as highlight and puts 0 on the base for the other two pairs. Type 0 adds 8 for the
    // highlight, 3 to 11, while type 1 shows a base of 12 staying 12. Both reverse to background
    // on base, and blink adds 16 to that foreground, 1 + 16 = 17.
    for (const Case& c : cases) {
        ColourTable t = bases(c.base, c.base, c.base, 1);
        derive_colours(c.type, &t);
        for (const ColourSet* set : {&t.screen, &t.alternate, &t.message}) {
            EXPECT_EQ(set->highlight.foreground, c.highlight.foreground) << c.type;
            EXPECT_EQ(set->highlight.background, c.highlight.background) << c.type;
            EXPECT_EQ(set->reverse.foreground, c.reverse.foreground) << c.type;
            EXPECT_EQ(set->reverse.background, c.reverse.background) << c.type;
            EXPECT_EQ(set->blink.foreground, c.blink.foreground) << c.type;
            EXPECT_EQ(set->blink.background, c.blink.background) << c.type;
        }
    }
}

// Under type 0 the bases 2 and 5 gain 8 and become 10 and 13, while 14 stays as it is. Three
// different bases show that no set borrows from another.
TEST(Colours, EachSetFollowsItsOwnBase) {
    ColourTable t = bases(2, 5, 14, 0);
    derive_colours(0, &t);
    EXPECT_EQ(t.screen.highlight.foreground, 10);
    EXPECT_EQ(t.alternate.highlight.foreground, 13);
    EXPECT_EQ(t.message.highlight.foreground, 14);
    EXPECT_EQ(t.message.reverse.background, 14);
}

TEST(Colours, DefaultsOnlyWhenNormalIsInvisible) {
    ColourTable visible = bases(7, 7, 7, 1);
    visible.border = 4;
    // 7 on 1 can be read, so the table stays as it is and the result is false.
    EXPECT_FALSE(apply_colour_defaults(&visible));
    EXPECT_EQ(visible.screen.normal.background, 1);

    ColourTable zero{};
    zero.border = 4;
    // 0 on 0 cannot be seen, so the defaults go in. The derived pairs equal those of type 0 for 7
    // on 0: highlight 7 + 8 = 15, reverse 0 on 7, blink 0 + 16 = 16 on 7.
    EXPECT_TRUE(apply_colour_defaults(&zero));
    for (const ColourSet* set : {&zero.screen, &zero.alternate, &zero.message}) {
        EXPECT_EQ(set->normal.foreground, 7);
        EXPECT_EQ(set->normal.background, 0);
        EXPECT_EQ(set->highlight.foreground, 15);
        EXPECT_EQ(set->reverse.foreground, 0);
        EXPECT_EQ(set->reverse.background, 7);
        EXPECT_EQ(set->blink.foreground, 16);
        EXPECT_EQ(set->blink.background, 7);
    }
    EXPECT_EQ(zero.value, 7);
    EXPECT_EQ(zero.key, 7);
    EXPECT_EQ(zero.bar, 7);
    // The border is not among the defaults and keeps the value it was given.
    EXPECT_EQ(zero.border, 4);
}

}  // namespace
}  // namespace qb::framework
