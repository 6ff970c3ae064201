// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "toolkit/font.h"
#include "toolkit/form.h"

class QLabel;
class QPushButton;
class ButtonWidget;
struct TestSeam;

// A static text that fills its rectangle with the window's colour. It sizes
// itself to its text: only the top-left corner of its bounds is kept.
class Label : public Control {
  public:
    explicit Label(Form& owner);
    ~Label() override;

    void setBounds(int left, int top, int width, int height);
    void setCaption(const std::string& caption);
    void setFont(const Font& font);
    // Hiding or showing it has the window repaint the label's place.
    void setVisible(bool visible);
    bool visible() const;
    // Assistive technology (a screen reader) announces the label as it
    // shows, as an alert, when this is set.
    void setAlert(bool alert);

  private:
    friend struct TestSeam;
    void applyScale() override;
    void fitText();

    QLabel* widget_;
    int left_ = 0, top_ = 0;
};

// A push button. While it holds the focus it takes every key: Space clicks
// on release and Enter clicks, arrows and Tab move the focus among the
// window's buttons; any other key goes to onKeyDown and no further.
class Button : public Control {
  public:
    explicit Button(Form& owner);
    ~Button() override;

    void setBounds(int left, int top, int width, int height);
    void setCaption(const std::string& caption);
    std::string caption() const;
    void setFont(const Font& font);
    void setTabOrder(int order) { tabOrder_ = order; }
    int tabOrder() const override { return tabOrder_; }

    // Disabling or hiding the button that holds the focus gives the focus to
    // the window itself, not to the next control.
    void setEnabled(bool enabled);
    bool enabled() const;
    void setVisible(bool visible);
    bool visible() const;
    // Only while visible and enabled.
    void setFocus() override;
    bool focused() const;
    bool canFocus() const override;

    std::function<void(Component*)> onClick;
    std::function<void(Component*, Word& key, ShiftState shift)> onKeyDown;

  private:
    friend struct TestSeam;
    void applyScale() override;
    void releaseFocus();

    ButtonWidget* widget_;
    int tabOrder_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
