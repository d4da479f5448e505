// Drawing helpers shared by the backgrounds and the control faces.
#pragma once

#include <cairo.h>

struct Rgb {
    double r, g, b;
};

inline Rgb rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical gradient from top to bottom colour filling the current path.
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// A panel sunk into the surface: dark inner shadow at the top left, light edge at the bottom right.
void recessedPanel(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill);
// A plate standing out of the surface.
void raisedPlate(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb top, Rgb bottom);
void text(cairo_t* cr, const char* line, double cx, double baseline, double size, bool bold, Rgb colour,
          double spacing = 0);
// Writes surface to folder/bmpNNNNN.png; false on failure.
bool writeResource(cairo_surface_t* surface, const char* folder, int id);
