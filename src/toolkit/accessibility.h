// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows and labels as assistive technology (a screen reader, over
// AT-SPI) finds them: a window is a frame named by its title, whose
// children are its controls and then what its canvas shows in words; a
// label is read by its text, and one marked as an alert is announced when
// it shows.

#include <functional>
#include <string>
#include <vector>

#include <QRect>

#include "toolkit/inside.h"

class QWidget;

// Gives the toolkit's windows and labels their accessible interfaces; once,
// after the QApplication and before the first window.
void installAccessibility();

// What a window's widget and a label's are, for that.
void markAsWindow(QWidget* widget);
void markAsLabel(QWidget* widget);
// A label announced when it shows.
void setAlert(QWidget* label, bool alert);

// A text where a canvas draws it: its corner and size in design pixels.
struct PlacedText {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

// The words for what a window's canvas shows, as the window's code tells
// them, each where the canvas draws it. New words are told to assistive
// technology as they come: a text changed, the marked row of a list moved,
// a node that appears.
class CanvasWords {
  public:
    // Design pixels to the window's.
    using Place = std::function<QRect(int left, int top, int width, int height)>;
    struct Node;

    CanvasWords(QWidget* window, Place place);
    ~CanvasWords();
    CanvasWords(const CanvasWords&) = delete;
    CanvasWords& operator=(const CanvasWords&) = delete;

    // A line whose every change is announced.
    void status(const PlacedText& line);
    // A list under its title; marked is the row (from 1) that carries the
    // mark, 0 for none.
    void list(const PlacedText& title, const std::vector<PlacedText>& rows, int marked);

    // The nodes, in the order they were first told.
    const std::vector<Node*>& nodes() const { return nodes_; }

  private:
    Node* newNode(int role, Node* parent);
    void appear(Node* node);

    QWidget* window_;
    Place place_;
    // Held by the cache of accessible interfaces, which deletes them.
    Node* status_ = nullptr;
    Node* list_ = nullptr;
    std::vector<Node*> nodes_;
};
