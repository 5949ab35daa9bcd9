/*
 * Holds the tips of the day as a static table built on first use and hands them out by number,
 * starting from 1. tip maps number n to list entry n minus 1, and next steps through the numbers
 * in a cycle. Every tip except the first, the welcome text, shares the same heading string. The
 * table has one entry per tip number, so its length must stay equal to TipCount for tip and next
 * to agree with it.
 */
#include "tips_table.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {
// The heading for every entry after the welcome.
const QString didYouKnow = u"Did you know..."_s;

// A function-local static, so the list is built on the first call and then kept for the rest of
// the program's run.
const QList<Tip>& table() {
    // The position of each entry is its number: the welcome is 1 and the version-check tip is 21.
    // Adding, removing or reordering entries renumbers every later tip and must be matched in
    // TipCount.
    static const QList<Tip> tips{
        {u"Welcome to Quillory!"_s, u"Here you will find useful tips telling the abilities of Quillory. "
                                    u"Please keep this screen available "
                                    u"for a while. If you don't like \"Tip of the Day\" windows, just "
                                    u"uncheck the following box. You will "
                                    u"still be able to take a look at the tips from the Help menu later."_s},
        {didYouKnow,
         u"You can organize your appointments, calls, meetings and everything other with the Schedule "
         u"at the Stuff menu. You should take a look at it. No more hassles with forgeting the important "
         u"dates!"_s},
        {didYouKnow,
         u"If you add a call event to Schedule, pick the person you need to call from the database if "
         u"exists. So at the call time, Quillory will tell you to call him/her and find his/her phone "
         u"number itself."_s},
        {didYouKnow,
         u"Why bother with checking your e-mail box by hand? Quillory makes it easy. Just configure "
         u"your e-mail account information at the Configuration Page of the E-mail Client and set how "
         u"often you need to check your mail at Preferences. That's all! Quillory will notify you on "
         u"incoming e-mails."_s},
        {didYouKnow,
         u"With Diary at the Stuff menu, you can keep your diary everyday. It is easy and secure. You "
         u"can enable password protection for your diary at the Preferences of the Stuff menu."_s},
        {didYouKnow,
         u"Have you tried the Launcher at the Stuff menu? You can schedule all your programs with it. "
         u"For example:\n"
         u"   -Run the anti-virus program every month.\n"
         u"   -Update the anti-virus database every week.\n"
         u"   -Run the IRC client when connect to internet.\n"
         u"   -Run the TV software every day at 20.00 for news.\n"
         u"And so on... "_s},
        {didYouKnow,
         u"Advanced Search page of the Contact Manager allows you to search all your database with many "
         u"details. For example you can immediately list your girl friends living in Ankara by "
         u"filtering: \"Category: Friends\", \"City: Ankara\", \"Gender: Female\". And so on..."_s},
        {didYouKnow,
         u"Don't bother with writing the things more than once. Just take a look at the Parameters page "
         u"of the Contact Manager."_s},
        {didYouKnow,
         u"Quillory can remind the birthdays of all your contacts! All you need to do is checking the "
         u"Remind Birthdays box of Preferences. Also don't forget to fill the birth date fields of your "
         u"Contact Manager records of course."_s},
        {didYouKnow,
         u"Quillory provides password protection. You can enable it at Preferences. Then no one other "
         u"than you will be able to open Quillory."_s},
        {didYouKnow,
         u"You can directly access to the phone numbers of your contacts with Quick Dial at the Tools "
         u"menu. Quick Dial makes phone calls using your modem. Don't forget to configure your modem "
         u"from Preferences at the Stuff menu."_s},
        {didYouKnow, u"You can use Quillory as an alarm clock by adding an mp3 or another sound file to the "
                     u"Launcher. Just run Launcher from the Stuff menu and click the Add Event button."_s},
        {didYouKnow,
         u"Using the E-mail Client, you can pick an e-mail address from your Contact Manager's database "
         u"just by clicking the button next to the To: field."_s},
        {didYouKnow,
         u"If you are in hurry and don't want to hassle with too many processes, just use Quick Note at "
         u"the Tools menu. No need to click anywhere. It saves what you write automatically."_s},
        {didYouKnow,
         u"You have a shortcut menu that provides adding and removing shortcuts from Quillory. "
         u"Sometimes Windows' quick launch bar is not enough. So this is for you. Just right-click the "
         u"Quillory tray icon and go to the Shortcuts menu."_s},
        // Shown as plain text, so the ampersand is written once.
        {didYouKnow,
         u"You can backup your current Quillory data files with Backup & Restore at the Tools menu. "
         u"Then you can restore datas from a previously made backup file. So if you need to uninstall "
         u"Quillory or Windows for any reason, it won't be a problem. You will still have everything "
         u"all right after restore."_s},
        {didYouKnow,
         u"All toolbars are dockable to the left, right, top and the bottom of Quillory. You can change "
         u"the positions of the toolbars, also can view or hide them from the View menu. Let's "
         u"customize them however you wish."_s},
        {didYouKnow, u"You can find the latest FAQ(Frequently Asked Questions) at FAQ of the Help menu."_s},
        {didYouKnow,
         u"Everything latest about Quillory is available at Quillory Home Page. Just try Quillory Home "
         u"Page at the Help menu."_s},
        {didYouKnow,
         u"I want to share an idea. I use the Shortcuts menu as a playlist on my computer. Just save "
         u"your albums as playlist files and add them to Shortcuts menu of Quillory. No more hassle with "
         u"touching the playlist of your MP3 player every minute!"_s},
        {didYouKnow,
         u"If you ever wish to check whether you have the latest version of Quillory or not, just try "
         u"Check for New Version at the Help menu.."_s},
    };
    // Returned by reference: the static list outlives every caller, so the Tip references handed
    // out by tip() stay valid.
    return tips;
}
} // namespace

const Tip& Tips::tip(int number) {
    // Numbers are shifted down by one to index the list, so tip 1 is entry 0 and tip 21 is entry
    // 20. number must therefore be 1 to TipCount; 0 or anything larger falls outside the list.
    return table().at(number - 1);
}

int Tips::next(int number) {
    // For example, next(5) is 6 and next(20) is 21. next(21) is 1 because 21 is not below
    // TipCount. next(0), next(-3) and next(22) are all 1, so an unset or stale stored number
    // starts again at the welcome tip.
    return number >= 1 && number < TipCount ? number + 1 : 1;
}
