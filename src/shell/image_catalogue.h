// Image handles by table and number.
#pragma once

struct ImageCatalogue {
  int area_backgrounds[12] = {};
};
extern ImageCatalogue images;
