// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "app/settings.h"
#include "drive_modal.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/help_texts.h"

namespace velko {
namespace {

QAction* MenuItem(HelpWindow* w, int index) {
    return w->menu->actions().at(index);
}

TEST(HelpText, BothLanguagesDescribeTheControls) {
    const QString english = HelpText(HelpLanguage::english),
                  german = HelpText(HelpLanguage::german);
    EXPECT_NE(english, german);
    EXPECT_GT(english.size(), 1500);
    EXPECT_GT(german.size(), 1500);
    for (const char* control : {"COM", "T-Baud", "BL-Baud", "Flash", "Reset", "Log", "HEX View",
                                "HEX/ASCII", "Show HEX", "Clear", "ECHO", "F1", "Alt+X"}) {
        EXPECT_TRUE(english.contains(control)) << control;
        EXPECT_TRUE(german.contains(control)) << control;
    }
    EXPECT_TRUE(german.contains("Baudrate"));
    EXPECT_TRUE(english.contains("baud rate"));
}

// Every extra is named in the extras section of both texts, so a new key is
// found there.
TEST(HelpText, TheExtrasSectionNamesEveryExtraKey) {
    for (const HelpLanguage language : {HelpLanguage::english, HelpLanguage::german}) {
        const QString text = HelpText(language);
        const qsizetype at = text.indexOf("\nEXTRAS\n");
        ASSERT_GE(at, 0) << int(language);
        const QString section = text.mid(at, text.indexOf("\n\n", at) - at);
        for (const SettingKey& key : kSettingKeys) {
            if (key.group != SettingGroup::extra) continue;
            EXPECT_TRUE(section.contains(QString::fromLatin1(key.key)))
                << key.key << " " << int(language);
        }
    }
}

// What the help says a double click on the status line does is what it does:
// it opens the status line's menu, and copies nothing by itself.
TEST(HelpText, TheStatusLineDoubleClickIsTheOneThatHappens) {
    WindowApp t;
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseDClick(t.window.status, Qt::LeftButton);
    QMenu* menu = t.window.Menu(Popup::status);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    ASSERT_EQ(menu->actions().size(), 1);
    const QString item = menu->actions()[0]->text();
    menu->hide();
    const std::pair<HelpLanguage, QStringList> sentences[] = {
        {HelpLanguage::english, {"double click", "status line"}},
        {HelpLanguage::german, {"Doppelklick", "Statuszeile"}},
    };
    for (const auto& [language, words] : sentences) {
        const QStringList parts = HelpText(language).split(QRegularExpression("[.;]"));
        int told = 0;
        for (const QString& part : parts) {
            if (!part.contains(words[0]) || !part.contains(words[1])) continue;
            ++told;
            EXPECT_TRUE(part.contains("\"" + item + "\"")) << part.toStdString();
        }
        EXPECT_EQ(told, 1) << int(language);
    }
}

TEST(HelpWindow, WindowAndControls) {
    WindowApp t;
    t.window.move(100, 100);
    const auto played = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Velko - Help");
        EXPECT_EQ(w->size(), QSize(640, 480));
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 640, 480, 6));
        EXPECT_FALSE(t.window.isEnabled());
        EXPECT_EQ(w->text->geometry(), QRect(8, 8, 624, 434));
        EXPECT_TRUE(w->text->isReadOnly());
        EXPECT_EQ(w->text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(w->text->toPlainText(), HelpText(HelpLanguage::english));
        EXPECT_EQ(w->language->geometry(), QRect(8, 446, 100, 26));
        EXPECT_EQ(w->language->text(), "Deutsch");
        EXPECT_EQ(w->close_button->geometry(), QRect(548, 446, 84, 26));
        EXPECT_EQ(w->close_button->text(), "Close");
        ASSERT_EQ(w->menu->actions().size(), 2);
        EXPECT_EQ(MenuItem(w, 0)->text(), "Kopieren\tStrg+C");
        EXPECT_EQ(MenuItem(w, 1)->text(), "Alles markieren\tStrg+A");
        w->close_button->click();
    });
    DispatchMenuEvent(t.window, kHelp);
    EXPECT_TRUE(t.window.isEnabled());
}

TEST(HelpWindow, LanguageSwitchLastsToTheNextOpening) {
    WindowApp t;
    const auto first = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        w->language->click();
        EXPECT_EQ(t.window.help_language, HelpLanguage::german);
        EXPECT_EQ(w->text->toPlainText(), HelpText(HelpLanguage::german));
        EXPECT_EQ(w->language->text(), "English");
        w->language->click();
        EXPECT_EQ(w->text->toPlainText(), HelpText(HelpLanguage::english));
        EXPECT_EQ(w->language->text(), "Deutsch");
        w->language->click();
        w->close_button->click();
    });
    ShowHelpWindow(t.window);
    const auto second = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        EXPECT_EQ(w->text->toPlainText(), HelpText(HelpLanguage::german));
        EXPECT_EQ(w->language->text(), "English");
        w->close();
    });
    ShowHelpWindow(t.window);
    EXPECT_EQ(t.window.help_language, HelpLanguage::german);
}

TEST(HelpWindow, EscapeCloseBoxAndCloseButtonGiveTheMainWindowBack) {
    const std::pair<const char*, std::function<void(HelpWindow*)>> ends[] = {
        {"escape", [](HelpWindow* w) { QTest::keyClick(w->text, Qt::Key_Escape); }},
        {"close box", [](HelpWindow* w) { w->close(); }},
        {"Close", [](HelpWindow* w) { w->close_button->click(); }},
    };
    for (const auto& [name, end] : ends) {
        WindowApp t;
        const auto played = WhenOpen<HelpWindow>(end);
        ShowHelpWindow(t.window);
        EXPECT_TRUE(t.window.isEnabled()) << name;
    }
}

TEST(HelpWindow, PopupCopiesAndSelectsTheHelpText) {
    WindowApp t;
    const auto played = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        QGuiApplication::clipboard()->setText("before");
        MenuItem(w, 1)->trigger();  // select all
        EXPECT_EQ(w->text->textCursor().selectedText().size(),
                  HelpText(HelpLanguage::english).size());
        MenuItem(w, 0)->trigger();  // copy
        EXPECT_EQ(QGuiApplication::clipboard()->text(), HelpText(HelpLanguage::english));
        // The main window's copy path is not touched by the help text's menu.
        EXPECT_TRUE(t.window.input->text().isEmpty());
        w->close();
    });
    ShowHelpWindow(t.window);
}

TEST(HelpWindow, RightClickOnTheTextShowsItsPopup) {
    WindowApp t;
    const auto played = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        w->close_button->setFocus();
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(20, 20),
                                w->text->viewport()->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::sendEvent(w->text->viewport(), &right);
        EXPECT_TRUE(w->menu->isVisible());
        EXPECT_EQ(w->focusWidget(), w->text);
        EXPECT_FALSE(t.window.Menu(Popup::help)->isVisible());
        w->menu->hide();
        w->close();
    });
    ShowHelpWindow(t.window);
}

TEST(HelpWindow, CopyWithoutSelectionLeavesTheClipboard) {
    WindowApp t;
    const auto played = WhenOpen<HelpWindow>([&](HelpWindow* w) {
        QGuiApplication::clipboard()->setText("kept");
        MenuItem(w, 0)->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
        w->close();
    });
    ShowHelpWindow(t.window);
}

}  // namespace
}  // namespace velko
