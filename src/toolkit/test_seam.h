#pragma once

// The Qt objects behind the toolkit's components, for tests that drive them
// as the window system would or look at what Qt holds. Only tests include
// this; the game speaks the toolkit's own words.

class Button;
class Canvas;
class Form;
class Label;
class Timer;
class QImage;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

struct TestSeam {
    static QWidget* widget(const Form& form);
    static QPushButton* widget(const Button& button);
    static QLabel* widget(const Label& label);
    static QTimer* timer(const Timer& timer);
    static const QImage& image(const Canvas& canvas);
};
