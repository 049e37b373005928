#pragma once

class Prompter;
class QWidget;
class ReportDocument;

// The print preview of a report: zoom and page through it, print it, or save it as PDF.
class ReportPreview {
public:
    static void show(QWidget *parent, ReportDocument &report, Prompter &prompter);
};
