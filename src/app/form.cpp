// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"

#include "game/state.h"

TForm1* Form1 = nullptr;

static void place(Label& label, int left, int top, int width, int height, const char* caption,
                  const Font& font, bool visible)
{
    // The font first: a label measures its text at every change, and in the
    // window's font it would load a face that nothing shows.
    label.setFont(font);
    label.setCaption(caption);
    label.setBounds(left, top, width, height);
    label.setVisible(visible);
}

static void place(Button& button, int left, int top, const char* caption, int tabOrder)
{
    button.setBounds(left, top, 153, 41);
    button.setCaption(caption);
    button.setFont({"Arial Black", 18, FontStyle::Bold, clWindowText});
    button.setTabOrder(tabOrder);
}

// The window as designed: its place, colour, caption and font, the timer,
// the labels and buttons, and every event wired to its handler.
TForm1::TForm1()
    : Label1(*this), Label2(*this), Label3(*this), Label4(*this), Button1(*this), Button2(*this),
      Button3(*this), Label5(*this)
{
    setBounds(designLeft, designTop, designWidth, designHeight);
    setLeastClientSize(leastClientWidth, leastClientHeight);
    setColor(clWhite);
    setCaption("Vornels Dalgorin");
    setFont({"MS Sans Serif", 8, FontStyle::Regular, clWindowText});
    setIcon(":/vornels/icon.png");

    Timer1.setEnabled(false);
    Timer1.setInterval(fallInterval);

    const FontStyle boldItalic = FontStyle::Bold | FontStyle::Italic;
    place(Label1, 328, 40, 159, 42, "Vornels", {"Lucida Sans", 28, boldItalic, clWindowText}, true);
    place(Label2, 336, 88, 149, 42, "3-in-line", {"Lucida Sans", 28, FontStyle::Bold, clWindowText}, true);
    place(Label3, 34, 5, 431, 23, "Vornels Dalgorin  -  three in a line, and the jewels vanish",
          {"Arial Narrow", 14, boldItalic, clNavy}, true);
    place(Label4, 96, 835, 156, 25, "version 1.0", {"Arial Narrow", 16, FontStyle::Regular, clNavy}, true);
    place(Button1, 336, 224, "START", 0);
    place(Button2, 336, 280, "PAUSE", 1);
    place(Button3, 336, 336, "EXIT-ESC", 2);
    place(Label5, 336, 408, 153, 43, "game over", {"Arial Narrow", 28, FontStyle::Bold, clNavy}, false);
    Label5.setAlert(true); // a screen reader says it as the game ends

    onCreate = [this](Component* s) { FormCreate(s); };
    onPaint = [this](Component* s) { FormPaint(s); };
    onKeyDown = [this](Component* s, Word& k, ShiftState sh) { FormKeyDown(s, k, sh); };
    onClick = [this](Component* s) { FormClick(s); };
    onHide = [this](Component* s) { FormHide(s); };
    Button1.onClick = [this](Component* s) { Button1Click(s); };
    Button2.onClick = [this](Component* s) { Button2Click(s); };
    Button3.onClick = [this](Component* s) { Button3Click(s); };
    Button1.onKeyDown = [this](Component* s, Word& k, ShiftState sh) { Button1KeyDown(s, k, sh); };
    Button2.onKeyDown = [this](Component* s, Word& k, ShiftState sh) { Button2KeyDown(s, k, sh); };
    Button3.onKeyDown = [this](Component* s, Word& k, ShiftState sh) { Button3KeyDown(s, k, sh); };
    Timer1.onTimer = [this](Component* s) { Timer1Timer(s); };
}

// The intro's pictures, its constants and its tick, then the settings file.
void TForm1::FormCreate(Component*)
{
    loadIntro();
    readSettings();
}
