/*
 * Registers the diary window under "DiaryEvent" with its class name, factory and help topic.
 */
#include "diary_windows.h"

#include "frm_diary.h"

ChildWindowTable diaryWindows() {
    return {{QStringLiteral("DiaryEvent"), TFrmDiary::className(),
             [](AppContext& context) { return new TFrmDiary(context); }, TFrmDiary::HelpTopic}};
}
