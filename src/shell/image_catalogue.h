// Image handles by table and number.
#pragma once

struct ImageCatalogue {
  int area_backgrounds[12] = {};
  int trophy_frame_images[16] = {};  // the trophy notice: 0 frame, 1 ring, 2 frame
  int trophy_name_images[32] = {};   // number n names trophy n
};
extern ImageCatalogue images;
