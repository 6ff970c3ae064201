// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows and labels as assistive technology (a screen reader, over
// AT-SPI) finds them: a window is a frame named by its title, whose
// children are its controls and then what its canvas shows in words; a
// label is read by its text, and one marked as an alert is announced when
// it shows.

#include <memory>
#include <string>
#include <vector>

#include "toolkit/inside.h"

class Form;
class QObject;
class QRect;
class QWidget;
struct DrawnText;

// Gives the toolkit's windows and labels their accessible interfaces; once,
// after the QApplication and before the first window.
void installAccessibility();

// What a window's widget and a label's are, for that.
void markAsWindow(QWidget* widget);
void markAsLabel(QWidget* widget);
// A label announced when it shows.
void setAlert(QWidget* label, bool alert);

// The words for what a window's canvas shows, as the window's code tells
// them, each where the canvas draws it. New words are told to
// assistive technology as they come: a text changed, the marked row of a
// list moved, a node that appears.
class CanvasWords {
  public:
    struct Node;

    explicit CanvasWords(Form& form);
    ~CanvasWords();
    CanvasWords(const CanvasWords&) = delete;
    CanvasWords& operator=(const CanvasWords&) = delete;

    // A line whose every change is announced.
    void status(const DrawnText& line);
    // A list under its title; marked is the row (from 1) that carries the
    // mark, 0 for none.
    void list(const DrawnText& title, const std::vector<DrawnText>& rows, int marked);

    // The nodes, in the order they were first told.
    const std::vector<Node*>& nodes() const { return nodes_; }

  private:
    Node* newNode(int role, Node* parent);
    void appear(Node* node);
    // Takes a text where the canvas draws it, in the canvas's font; true
    // when the node's name is new.
    bool take(Node* node, const DrawnText& drawn);

    Form& form_;
    // Held by the cache of accessible interfaces, which deletes them.
    Node* status_ = nullptr;
    Node* list_ = nullptr;
    std::vector<Node*> nodes_;
};
