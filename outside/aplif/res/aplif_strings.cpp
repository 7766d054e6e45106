// String tables of the scanner application interface: English, German and
// Japanese.

#include "aplif_resources.h"

#include <span>

#include "platform/langid.h"

namespace aplif {
namespace {

// One row of a language table: a numeric id paired with its text. The tables are plain arrays that
// are searched from the start, so rows may appear in any order.
struct Entry {
  // Held as int rather than TextId so that a member of a consecutive group can be written as
  // Id(first) + n. For example, Id(TextId::kUnitFirst) + 1 is 441, which is not an enumerator of
  // its own.
  int id;
  // Points at a string literal with static storage, so the pointer Find hands back stays valid for
  // the whole run of the program. The bytes are read as UTF-8 by Text.
  const char* text;
};

// Being constexpr keeps every row initializer a constant expression, which lets the three tables
// themselves be constexpr arrays.
constexpr int Id(TextId id) { return static_cast<int>(id); }

// English rows. This table is also the fallback for every other language, and it is the table
// chosen for any language TableFor does not recognise. Each id should appear at most once, because
// Find returns the first match and a later row with the same id is never read. Markers %1 … %4 are
// filled by QString::arg, which replaces the lowest-numbered marker first wherever it stands. A
// translation may therefore move markers within a sentence, as long as it keeps their numbers.
constexpr Entry kStrings[] = {
    {Id(TextId::kCaptionScanSetting), "Scan Setting"},
    {Id(TextId::kCaptionScanSettingList), "Scan Setting List"},
    {Id(TextId::kCaptionJobSetting), "Job Setting"},
    {Id(TextId::kCaptionJobSettingList), "Job Setting List"},
    {Id(TextId::kCaptionScanSelect), "Select Scanner"},
    {Id(TextId::kCaptionUserReadCond), "User Control Sheet Function"},
    {Id(TextId::kCaptionScannerInfo), "Scanner Information"},
    {Id(TextId::kCaptionMaintenance), "Scanner Maintenance"},

    {Id(TextId::kButtonOk), "OK"},
    {Id(TextId::kButtonCancel), "Cancel"},
    {Id(TextId::kButtonHelp), "Help"},
    {Id(TextId::kButtonAdd), "Add"},
    {Id(TextId::kButtonRename), "Rename"},
    {Id(TextId::kButtonDelete), "Delete"},
    {Id(TextId::kButtonCustomGamma), "Custom Gamma..."},
    {Id(TextId::kButtonCustomSize), "Custom Paper Size..."},
    {Id(TextId::kButtonOrientation), "Orientation Language..."},
    {Id(TextId::kScanProgress), "Scanning... page"},

    {Id(TextId::kLabelName), "Setting name:"},
    {Id(TextId::kLabelImageType), "Image type:"},
    {Id(TextId::kLabelResolution), "Resolution:"},
    {Id(TextId::kLabelPaper), "Paper size:"},
    {Id(TextId::kLabelDuplex), "Scan both sides (duplex)"},
    {Id(TextId::kLabelUnit), "Unit:"},
    {Id(TextId::kLabelSettings), "Settings:"},
    {Id(TextId::kLabelNewName), "Name:"},
    {Id(TextId::kLabelFilePrefix), "File name prefix:"},
    {Id(TextId::kLabelDigits), "Number digits:"},
    {Id(TextId::kLabelPagesPerFile), "Pages per file:"},
    {Id(TextId::kLabelUseOwnSetting), "Use its own scan setting"},
    {Id(TextId::kLabelOwnSetting), "Scan setting:"},
    {Id(TextId::kLabelScanners), "Scanners:"},
    {Id(TextId::kLabelFunction), "Function #%1"},
    {Id(TextId::kLabelReadCond), "Scan setting:"},
    {Id(TextId::kSuffixDpi), " dpi"},
    {Id(TextId::kPagesAtControlSheets), "At control sheets"},
    {Id(TextId::kReadCondNone), "(None)"},

    {Id(TextId::kImageTypeFirst) + 0, "Black & White"},
    {Id(TextId::kImageTypeFirst) + 1, "16-level Gray"},
    {Id(TextId::kImageTypeFirst) + 2, "256-level Gray"},
    {Id(TextId::kImageTypeFirst) + 3, "24-bit Color"},
    {Id(TextId::kImageTypeFirst) + 4, "Black & White + 256-level Gray"},
    {Id(TextId::kImageTypeFirst) + 5, "Black & White + 24-bit Color"},
    {Id(TextId::kPaperFirst) + 0, "Letter"},
    {Id(TextId::kPaperFirst) + 1, "Legal"},
    {Id(TextId::kPaperFirst) + 2, "A3"},
    {Id(TextId::kPaperFirst) + 3, "A4"},
    {Id(TextId::kPaperFirst) + 4, "A5"},
    {Id(TextId::kPaperFirst) + 5, "B5 (JIS)"},
    {Id(TextId::kPaperWithSize), "%1 (%2 \u00d7 %3 %4)"},
    {Id(TextId::kUnitFirst) + 0, "mm"},
    {Id(TextId::kUnitFirst) + 1, "inches"},
    {Id(TextId::kMaintenanceFirst) + 0, "Clean the rollers"},
    {Id(TextId::kMaintenanceFirst) + 1, "Replace the rollers"},
    {Id(TextId::kMaintenanceFirst) + 2, "Replace the front lamp"},
    {Id(TextId::kMaintenanceFirst) + 3, "Replace the back lamp"},
    {Id(TextId::kMaintenanceFirst) + 4, "Clean the front glass plate"},
    {Id(TextId::kMaintenanceFirst) + 5, "Clean the back glass plate"},
    {Id(TextId::kDefaultScanFirst) + 0, "Letter"},
    {Id(TextId::kDefaultScanFirst) + 1, "A4 300 dpi colour"},
    {Id(TextId::kDefaultScanFirst) + 2, "B&W 200 dpi duplex"},
    {Id(TextId::kDefaultScanFirst) + 3, "B&W + colour 300 dpi"},
    {Id(TextId::kDefaultJobFirst) + 0, "Single pages"},
    {Id(TextId::kDefaultJobFirst) + 1, "Invoices"},

    {Id(TextId::kErrNameEmpty), "Enter a name."},
    {Id(TextId::kErrNameTooLong), "The name is too long (at most 63 bytes)."},
    {Id(TextId::kErrNameCharacter), "The name holds a character that cannot be stored."},
    {Id(TextId::kErrNameDuplicate), "A setting named \"%1\" already exists."},
    {Id(TextId::kErrNoSelection), "Select a setting first."},
    {Id(TextId::kErrLastSetting), "The last setting cannot be deleted."},
    {Id(TextId::kErrTooMany), "No more settings can be added."},
    {Id(TextId::kErrPrefixCharacter), "The prefix holds a character that a file name cannot hold."},

    {Id(TextId::kInfoScanner), "Scanner: %1\nScanner ID: %2"},
    {Id(TextId::kInfoCounterLine), "%1: %2 of %3 pages"},
    {Id(TextId::kInfoNoScanner), "No scanner is selected. Choose one with Select Scanner."},
    {Id(TextId::kWarnMaintenance),
     "%1: %2.\n\n%3 pages have been fed since this was last done (due every %4 pages).\n\n"
     "Has it been done now? Yes resets the page counter."},
};

// German rows, chosen when the primary language is 0x07. A text that has markers must keep the
// same numbers as its English row, since callers pass arguments in that numbered order. An id
// absent here is looked up again in kStrings, so a partial table shows English for the missing
// texts rather than blanks.
constexpr Entry kGerman[] = {
    {Id(TextId::kCaptionScanSetting), "Scaneinstellung"},
    {Id(TextId::kCaptionScanSettingList), "Liste der Scaneinstellungen"},
    {Id(TextId::kCaptionJobSetting), "Jobeinstellung"},
    {Id(TextId::kCaptionJobSettingList), "Liste der Jobeinstellungen"},
    {Id(TextId::kCaptionScanSelect), "Scanner auswählen"},
    {Id(TextId::kCaptionUserReadCond), "Funktion des Benutzer-Steuerblatts"},
    {Id(TextId::kCaptionScannerInfo), "Scannerinformationen"},
    {Id(TextId::kCaptionMaintenance), "Scannerwartung"},
    {Id(TextId::kButtonOk), "OK"},
    {Id(TextId::kButtonCancel), "Abbrechen"},
    {Id(TextId::kButtonHelp), "Hilfe"},
    {Id(TextId::kButtonAdd), "Hinzufügen"},
    {Id(TextId::kButtonRename), "Umbenennen"},
    {Id(TextId::kButtonDelete), "Löschen"},
    {Id(TextId::kButtonCustomGamma), "Eigene Gradation..."},
    {Id(TextId::kButtonCustomSize), "Eigenes Papierformat..."},
    {Id(TextId::kButtonOrientation), "Sprache der Ausrichtung..."},
    {Id(TextId::kScanProgress), "Scannen... Seite"},
    {Id(TextId::kLabelName), "Name der Einstellung:"},
    {Id(TextId::kLabelImageType), "Bildtyp:"},
    {Id(TextId::kLabelResolution), "Auflösung:"},
    {Id(TextId::kLabelPaper), "Papierformat:"},
    {Id(TextId::kLabelDuplex), "Beide Seiten scannen (Duplex)"},
    {Id(TextId::kLabelUnit), "Einheit:"},
    {Id(TextId::kLabelSettings), "Einstellungen:"},
    {Id(TextId::kLabelNewName), "Name:"},
    {Id(TextId::kLabelFilePrefix), "Präfix des Dateinamens:"},
    {Id(TextId::kLabelDigits), "Stellen der Nummer:"},
    {Id(TextId::kLabelPagesPerFile), "Seiten je Datei:"},
    {Id(TextId::kLabelUseOwnSetting), "Eigene Scaneinstellung verwenden"},
    {Id(TextId::kLabelOwnSetting), "Scaneinstellung:"},
    {Id(TextId::kLabelScanners), "Scanner:"},
    {Id(TextId::kLabelFunction), "Funktion Nr. %1"},
    {Id(TextId::kLabelReadCond), "Scaneinstellung:"},
    {Id(TextId::kSuffixDpi), " dpi"},
    {Id(TextId::kPagesAtControlSheets), "An Steuerblättern"},
    {Id(TextId::kReadCondNone), "(Keine)"},
    {Id(TextId::kImageTypeFirst) + 0, "Schwarzweiß"},
    {Id(TextId::kImageTypeFirst) + 1, "16 Graustufen"},
    {Id(TextId::kImageTypeFirst) + 2, "256 Graustufen"},
    {Id(TextId::kImageTypeFirst) + 3, "24-Bit-Farbe"},
    {Id(TextId::kImageTypeFirst) + 4, "Schwarzweiß + 256 Graustufen"},
    {Id(TextId::kImageTypeFirst) + 5, "Schwarzweiß + 24-Bit-Farbe"},
    {Id(TextId::kPaperFirst) + 0, "Letter"},
    {Id(TextId::kPaperFirst) + 1, "Legal"},
    {Id(TextId::kPaperFirst) + 2, "A3"},
    {Id(TextId::kPaperFirst) + 3, "A4"},
    {Id(TextId::kPaperFirst) + 4, "A5"},
    {Id(TextId::kPaperFirst) + 5, "B5 (JIS)"},
    {Id(TextId::kPaperWithSize), "%1 (%2 \u00d7 %3 %4)"},
    {Id(TextId::kUnitFirst) + 0, "mm"},
    {Id(TextId::kUnitFirst) + 1, "Zoll"},
    {Id(TextId::kMaintenanceFirst) + 0, "Die Rollen reinigen"},
    {Id(TextId::kMaintenanceFirst) + 1, "Die Rollen austauschen"},
    {Id(TextId::kMaintenanceFirst) + 2, "Die vordere Lampe austauschen"},
    {Id(TextId::kMaintenanceFirst) + 3, "Die hintere Lampe austauschen"},
    {Id(TextId::kMaintenanceFirst) + 4, "Die vordere Glasplatte reinigen"},
    {Id(TextId::kMaintenanceFirst) + 5, "Die hintere Glasplatte reinigen"},
    {Id(TextId::kDefaultScanFirst) + 0, "Letter"},
    {Id(TextId::kDefaultScanFirst) + 1, "A4 300 dpi Farbe"},
    {Id(TextId::kDefaultScanFirst) + 2, "SW 200 dpi Duplex"},
    {Id(TextId::kDefaultScanFirst) + 3, "SW + Farbe 300 dpi"},
    {Id(TextId::kDefaultJobFirst) + 0, "Einzelne Seiten"},
    {Id(TextId::kDefaultJobFirst) + 1, "Rechnungen"},
    {Id(TextId::kErrNameEmpty), "Geben Sie einen Namen ein."},
    {Id(TextId::kErrNameTooLong), "Der Name ist zu lang (höchstens 63 Byte)."},
    {Id(TextId::kErrNameCharacter), "Der Name enthält ein Zeichen, das nicht gespeichert werden kann."},
    {Id(TextId::kErrNameDuplicate), "Eine Einstellung namens \"%1\" gibt es bereits."},
    {Id(TextId::kErrNoSelection), "Wählen Sie zuerst eine Einstellung aus."},
    {Id(TextId::kErrLastSetting), "Die letzte Einstellung kann nicht gelöscht werden."},
    {Id(TextId::kErrTooMany), "Es können keine weiteren Einstellungen hinzugefügt werden."},
    {Id(TextId::kErrPrefixCharacter), "Das Präfix enthält ein Zeichen, das in einem Dateinamen nicht stehen darf."},
    {Id(TextId::kInfoScanner), "Scanner: %1\nScanner-ID: %2"},
    {Id(TextId::kInfoCounterLine), "%1: %2 von %3 Seiten"},
    {Id(TextId::kInfoNoScanner), "Es ist kein Scanner ausgewählt. Wählen Sie einen mit „Scanner auswählen“."},
    {Id(TextId::kWarnMaintenance),
     "%1: %2.\n\nSeit dem letzten Mal wurden %3 Seiten eingezogen (fällig alle %4 Seiten).\n\n"
     "Ist es jetzt erledigt? Ja setzt den Seitenzähler zurück."},
};

// Japanese rows, chosen when the primary language is 0x11. The same marker rule applies as for
// German: kWarnMaintenance here still uses %1 through %4, even though the sentence is reordered
// around them. The non-ASCII texts depend on the literals reaching Text as UTF-8 bytes.
constexpr Entry kJapanese[] = {
    {Id(TextId::kCaptionScanSetting), "スキャン設定"},
    {Id(TextId::kCaptionScanSettingList), "スキャン設定の一覧"},
    {Id(TextId::kCaptionJobSetting), "ジョブ設定"},
    {Id(TextId::kCaptionJobSettingList), "ジョブ設定の一覧"},
    {Id(TextId::kCaptionScanSelect), "スキャナの選択"},
    {Id(TextId::kCaptionUserReadCond), "ユーザー制御シートの機能"},
    {Id(TextId::kCaptionScannerInfo), "スキャナ情報"},
    {Id(TextId::kCaptionMaintenance), "スキャナの保守"},
    {Id(TextId::kButtonOk), "OK"},
    {Id(TextId::kButtonCancel), "キャンセル"},
    {Id(TextId::kButtonHelp), "ヘルプ"},
    {Id(TextId::kButtonAdd), "追加"},
    {Id(TextId::kButtonRename), "名前の変更"},
    {Id(TextId::kButtonDelete), "削除"},
    {Id(TextId::kButtonCustomGamma), "カスタムガンマ..."},
    {Id(TextId::kButtonCustomSize), "カスタム用紙サイズ..."},
    {Id(TextId::kButtonOrientation), "自動回転の言語..."},
    {Id(TextId::kScanProgress), "スキャン中... ページ"},
    {Id(TextId::kLabelName), "設定名:"},
    {Id(TextId::kLabelImageType), "画像タイプ:"},
    {Id(TextId::kLabelResolution), "解像度:"},
    {Id(TextId::kLabelPaper), "用紙サイズ:"},
    {Id(TextId::kLabelDuplex), "両面をスキャン"},
    {Id(TextId::kLabelUnit), "単位:"},
    {Id(TextId::kLabelSettings), "設定:"},
    {Id(TextId::kLabelNewName), "名前:"},
    {Id(TextId::kLabelFilePrefix), "ファイル名の接頭辞:"},
    {Id(TextId::kLabelDigits), "番号の桁数:"},
    {Id(TextId::kLabelPagesPerFile), "ファイルごとのページ数:"},
    {Id(TextId::kLabelUseOwnSetting), "専用のスキャン設定を使う"},
    {Id(TextId::kLabelOwnSetting), "スキャン設定:"},
    {Id(TextId::kLabelScanners), "スキャナ:"},
    {Id(TextId::kLabelFunction), "機能 #%1"},
    {Id(TextId::kLabelReadCond), "スキャン設定:"},
    {Id(TextId::kSuffixDpi), " dpi"},
    {Id(TextId::kPagesAtControlSheets), "制御シートごと"},
    {Id(TextId::kReadCondNone), "(なし)"},
    {Id(TextId::kImageTypeFirst) + 0, "白黒"},
    {Id(TextId::kImageTypeFirst) + 1, "16階調グレー"},
    {Id(TextId::kImageTypeFirst) + 2, "256階調グレー"},
    {Id(TextId::kImageTypeFirst) + 3, "24ビットカラー"},
    {Id(TextId::kImageTypeFirst) + 4, "白黒 + 256階調グレー"},
    {Id(TextId::kImageTypeFirst) + 5, "白黒 + 24ビットカラー"},
    {Id(TextId::kPaperFirst) + 0, "レター"},
    {Id(TextId::kPaperFirst) + 1, "リーガル"},
    {Id(TextId::kPaperFirst) + 2, "A3"},
    {Id(TextId::kPaperFirst) + 3, "A4"},
    {Id(TextId::kPaperFirst) + 4, "A5"},
    {Id(TextId::kPaperFirst) + 5, "B5 (JIS)"},
    {Id(TextId::kPaperWithSize), "%1 (%2 \u00d7 %3 %4)"},
    {Id(TextId::kUnitFirst) + 0, "mm"},
    {Id(TextId::kUnitFirst) + 1, "インチ"},
    {Id(TextId::kMaintenanceFirst) + 0, "ローラーの清掃"},
    {Id(TextId::kMaintenanceFirst) + 1, "ローラーの交換"},
    {Id(TextId::kMaintenanceFirst) + 2, "表面ランプの交換"},
    {Id(TextId::kMaintenanceFirst) + 3, "裏面ランプの交換"},
    {Id(TextId::kMaintenanceFirst) + 4, "表面ガラスの清掃"},
    {Id(TextId::kMaintenanceFirst) + 5, "裏面ガラスの清掃"},
    {Id(TextId::kDefaultScanFirst) + 0, "レター"},
    {Id(TextId::kDefaultScanFirst) + 1, "A4 300 dpi カラー"},
    {Id(TextId::kDefaultScanFirst) + 2, "白黒 200 dpi 両面"},
    {Id(TextId::kDefaultScanFirst) + 3, "白黒 + カラー 300 dpi"},
    {Id(TextId::kDefaultJobFirst) + 0, "1ページずつ"},
    {Id(TextId::kDefaultJobFirst) + 1, "請求書"},
    {Id(TextId::kErrNameEmpty), "名前を入力してください。"},
    {Id(TextId::kErrNameTooLong), "名前が長すぎます (63 バイトまで)。"},
    {Id(TextId::kErrNameCharacter), "名前に保存できない文字が含まれています。"},
    {Id(TextId::kErrNameDuplicate), "\"%1\" という設定は既にあります。"},
    {Id(TextId::kErrNoSelection), "先に設定を選択してください。"},
    {Id(TextId::kErrLastSetting), "最後の設定は削除できません。"},
    {Id(TextId::kErrTooMany), "これ以上設定を追加できません。"},
    {Id(TextId::kErrPrefixCharacter), "接頭辞にファイル名に使えない文字が含まれています。"},
    {Id(TextId::kInfoScanner), "スキャナ: %1\nスキャナ ID: %2"},
    {Id(TextId::kInfoCounterLine), "%1: %2 / %3 ページ"},
    {Id(TextId::kInfoNoScanner), "スキャナが選択されていません。「スキャナの選択」で選んでください。"},
    {Id(TextId::kWarnMaintenance),
     "%1: %2。\n\n前回から %3 ページ給紙されました (%4 ページごとに必要です)。\n\n"
     "作業は済みましたか? 「はい」でページカウンタをリセットします。"},
};

// Picks the table by the value platform::PrimaryLangId gives for langId. Any value other than the
// two cases, including 0, selects English. A span built from an array carries the array's length,
// so no terminating row is needed.
std::span<const Entry> TableFor(uint16_t langId) {
  switch (platform::PrimaryLangId(langId)) {
    case 0x07: return kGerman;
    case 0x11: return kJapanese;
    default: return kStrings;
  }
}

// Linear scan that returns the first row whose id matches, or nullptr when none does. Each call to
// Text runs this once, or twice when the chosen table lacks the id and the English table is
// searched as well.
const char* Find(std::span<const Entry> table, int id) {
  for (const Entry& e : table)
    if (e.id == id) return e.text;
  // Returning nullptr rather than an empty text lets Text tell an absent row apart from a present
  // one, and only an absent row triggers the English fallback.
  return nullptr;
}

}  // namespace

// A plain id is treated as a group of one. Text(kButtonOk) becomes Text(kButtonOk, 0), which looks
// up id 200.
QString Text(TextId id) { return Text(id, 0); }

// Uses the user's default language as reported by platform::UserDefaultLangId, then resolves the
// id exactly as the three-argument form does.
QString Text(TextId first, int index) { return Text(first, index, platform::UserDefaultLangId()); }

// Example: first kUnitFirst, index 1, and a German langId. This gives id 441, TableFor returns
// kGerman, Find yields "Zoll", and that text is returned. With an English or unrecognised langId
// the same call yields "inches".
QString Text(TextId first, int index, uint16_t langId) {
  // The index is added without any bound check, so the caller must keep it inside its group. For
  // example, kImageTypeFirst with index 20 gives 420, which is the id of the first paper name,
  // "Letter". A negative index, or one past the group's end, lands on an id that may belong to
  // something else or to nothing.
  const int id = static_cast<int>(first) + index;
  // Searches the chosen language's table first. When langId selects English, this search already
  // covers kStrings.
  const char* text = Find(TableFor(langId), id);
  // Fallback to English when the chosen table has no row for the id. In the English case this
  // repeats the same search and finds nothing new.
  if (!text) text = Find(kStrings, id);
  // Decodes the bytes as UTF-8 into a QString. When neither table holds the id, the result is an
  // empty QString, which a label or message box shows as blank rather than failing.
  return text ? QString::fromUtf8(text) : QString();
}

}  // namespace aplif
