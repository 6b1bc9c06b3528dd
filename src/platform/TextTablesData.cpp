// Built-in interface texts, one table per language, keyed by tag 101..161.
// Generated once from the design tables; edit the texts here.
#include "TextTables.h"

namespace vistrak {

// Hands out a view of the rows, not a copy. LoadTextTables walks it once for each language and
// joins tag and text, so row 153 becomes "153=Exit" in the English list. Lookups then go by tag
// and not by position: a gap in the numbers would do no harm, but of two rows with the same tag
// only the first would be found. An empty text gives the caller the same result as a missing tag.
std::span<const TextRow> BuiltInTexts()
{
    // Static, because the returned span points into this array and must stay valid after the call.
    // The columns follow TextRow: tag, Korean, English, Japanese. The texts are decoded with
    // fromUtf8, so their bytes must be UTF-8. Rows that look alike in one language can differ in
    // another and must not be merged: 118 and 145 are both "Speed" in English but have different
    // Japanese texts, and 132 and 133 differ only in English, "Sat." against "Saturation".
    static const TextRow rows[] = {
        {101, "메뉴", "Menu", "メニュー"},
        {102, "속도 단위", "Speed Unit", "速度の単位"},
        {103, "영상파일에서 이미지를 추출합니다.", "Extract continous images from current movie", "連続キャプチャー"},
        {104, "초점 확대", "Enlarge focused screen", "拡大"},
        {105, "좌우 반전", "Flip left/right", "左右反転"},
        {106, "상하 반전", "Flip up/down", "上下反転"},
        {107, "전체 화면 보기", "Full screen", "全画面表示"},
        {108, "위도", "Latitude", "緯度"},
        {109, "경도", "Longitude", "經度"},
        {110, "좌/우 :", "Left/Right :", "左/右 :"},
        {111, "전/후 :", "Front/Rear :", "前/後 :"},
        {112, "상/하 :", "Up/Down :", "上/下 :"},
        {113, "파일 열기", "Open file", "ファイルを開く"},
        {114, "이전 파일 재생", "Play previous file", "前のファイル"},
        {115, "다음 파일 재생", "Play next file", "次のファイル"},
        {116, "재생/일시중지", "Play/Pause", "再生/一時停止"},
        {117, "재생 종료", "Stop", "停止"},
        {118, "재생속도", "Speed", "再生速度"},
        {119, "정상속도", "Normal", "通常速度"},
        {120, "음량", "Volume", "音量"},
        {121, "좌 스피커", "Left speaker", "左スピーカー"},
        {122, "우 스피커", "Right speaker", "右スピーカー"},
        {123, "파일이름", "File Name", "ファイル名"},
        {124, "파일일시", "Date Time", "ファイル日付"},
        {125, "파일해상도", "Info.", "ファイル解像度"},
        {126, "파일크기", "Size", "ファイルサイズ"},
        {127, "전체", "All", "すべて"},
        {128, "상시", "Normal", "常時"},
        {129, "이벤트", "Event", "イベント"},
        {130, "상황발생", "Emergency", "衝撃検知"},
        {131, "명도", "Bright", "明るさ"},
        {132, "채도", "Sat.", "彩度"},
        {133, "채도", "Saturation", "彩度"},
        {134, "색상", "Hue", "色合い"},
        {135, "초기화", "Reset", "リセット"},
        {136, "언어", "Language", "言語"},
        {137, "소리 켬/끔", "Sound On/Off", "音量"},
        {138, "명도,채도,색상 변경", "Adjust Brightness, Saturation, Hue", "画質"},
        {139, "일본어", "Japanese", "日本語"},
        {140, "재생중인 파일이 없습니다 !", "There is no movie playing !", "再生中のファイルがありません！"},
        {141, "RIFF포맷이 아닙니다 !", "This blackbox clip is not RIFF format !", "RIFFフォーマットではありません。"},
        {142, "파일에서 이미지를 추출하고 있습니다…", "Now extracting images from file...", "ファイルから画像を抽出しています..."},
        {143, "저장이 완료되었습니다 !", "Successfully saved !", "保存が完了しました！"},
        {144, "한국어", "Korean", "韓國語"},
        {145, "속도", "Speed", "速度"},
        {146, "전/후방 교체", "Switch front / Rear", "映像切替"},
        {147, "지도 보기", "View map", "地図"},
        {148, "전방 파일 저장", "Save front file", "本体カメラ映像の保存"},
        {149, "폴더 열기", "Open folder", "フォルダを開く"},
        {150, "후방 파일 저장", "Save rear file", "サブカメラ映像の保存"},
        {151, "GPS 계산 된 값입니다. 실제 속도는 다릅니다.", "This GPS Speed may be different from actual speed.", "GPS算出値となります。実際の速度とは異なります。"},
        {152, "수동", "Manual", "手動"},
        {153, "종료", "Exit", "終了"},
        {154, "미디어 선택", "Select media", "メディアを選択"},
        {155, "디스크", "Disk", "ディスク"},
        {156, "파일", "File", "ファイル"},
        {157, "폴더", "Folder", "フォルダ"},
        {158, "확 인", "OK", "OK"},
        {159, "취 소", "Cancel", "キャンセル"},
        {160, "해당 파일이 없습니다.", "Selected file does not exists.", "該当ファイルがありません。"},
        {161, "주차", "Parking", "パーキング"},
        // Tags after 161 were added for messages the designed tables lack.
        {162, "저장에 실패했습니다 !", "Saving failed !", "保存に失敗しました！"},
        {163, "클립을 저장하고 있습니다...", "Saving clip...", "クリップを保存しています..."},
    };
    // The span takes its length from the array, so a new row needs no count changed elsewhere; it
    // belongs at the end to keep the tags ascending.
    return rows;
}

} // namespace vistrak
