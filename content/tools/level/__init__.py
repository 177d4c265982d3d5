"""The level tool's parts: a level is one recipe (content/levels/NAME.json)
and these modules turn it into a scene and the meshes it draws.

  recipe    reads a recipe and fills in the defaults
  course    the centre line from straights and arcs, with heights
  ground    the terrain's height formula and the heightfield the tyres use
  parts     road, barriers, route, grid, gantries, cars
  scenery   the scenery and prop kinds a recipe lists, by name
  panel     the phone's control panel, the HUD and the hints
  build     puts a level together and writes it
"""
