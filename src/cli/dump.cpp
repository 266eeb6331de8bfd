#include "cli/dump.h"

#include "cli/dump_events.h"

#include "model/doll.h"

namespace tolven::cli {

void dump_doll_members(JsonWriter& j, const Doll& d, const OpenResult& r) {
    j.key("map").begin_object();
    j.key("width").value(d.map_width).key("height").value(d.map_height);
    j.key("stride").value(d.map_stride).end_object();
    j.key("border").value(d.border_index);
    j.key("load_mode").value(d.load_mode);
    j.key("title").doll_string(d.title);
    j.key("max_fix").value(d.max_fix);
    j.key("fkiss_enabled").value(d.fkiss_enabled);
    j.key("rgb_required").value(d.rgb_required);
    j.key("translucency_used").value(d.translucency_used);
    j.key("cel_lines").value(d.cel_lines);
    j.key("cels_loaded").value(d.cels_loaded);
    j.key("missing_cels").begin_array();
    for (int32_t m : d.missing_cels) j.value(m);
    j.end_array();

    j.key("palettes").begin_array();
    for (int k = 0; k < d.palette_count; ++k) {
        const PaletteFile& p = d.palette_files[k];
        j.begin_object();
        j.key("name").doll_string(p.name).key("colors").value(p.colors);
        j.key("groups").value(p.groups).key("bits").value(p.bits);
        j.key("private").value(k >= d.first_private).end_object();
    }
    j.end_array();

    j.key("sets").begin_array();
    for (int s = 0; s < kSets; ++s) {
        j.begin_object().key("group").value(d.set_group[s]);
        j.key("used").value(d.set_used[s] != 0).end_object();
    }
    j.end_array();

    j.key("objects").begin_array();
    for (const DollObject* o : doll_objects(d)) {
        j.begin_object();
        j.key("number").value(o->number).key("fix").value(o->fix).key("fix0").value(o->fix0);
        j.key("body").value(o->body);
        j.key("x").begin_array();
        for (int s = 0; s < kSets; ++s) j.value(o->x[s]);
        j.end_array().key("y").begin_array();
        for (int s = 0; s < kSets; ++s) j.value(o->y[s]);
        j.end_array();
        j.key("w").value(o->w).key("h").value(o->h).key("w0").value(o->w0).key("h0").value(o->h0);
        j.key("min_x").value(o->min_x).key("min_y").value(o->min_y).end_object();
    }
    j.end_array();

    j.key("cels").begin_array();
    for (const Cel* c : d.cels) {
        j.begin_object();
        j.key("ordinal").value(c->ordinal).key("name").doll_string(c->name);
        j.key("object").value(c->obj ? c->obj->number : -1).key("palette").value(c->palette);
        j.key("sets").begin_array();
        for (int s = 0; s < kSets; ++s)
            if (c->sets[s]) j.value(s);
        j.end_array();
        j.key("alpha").value(c->alpha).key("alpha0").value(c->alpha0);
        j.key("comment");
        if (c->comment)
            j.doll_string(*c->comment);
        else
            j.null();
        j.key("bpp").value(c->bpp);
        j.key("x").value(c->x).key("y").value(c->y).key("w").value(c->w).key("h").value(c->h);
        j.key("x0").value(c->x0).key("y0").value(c->y0).key("w0").value(c->w0);
        j.key("h0").value(c->h0);
        j.key("unmapped").value((c->flags & kCelUnmapped) != 0);
        j.key("blend").value(c->blend).end_object();
    }
    j.end_array();

    dump_events_members(j, d);

    j.key("messages").begin_array();
    for (const LoadMessage& m : r.messages) {
        j.begin_object().key("code").value(m.code);
        j.key("class").value(m.error ? "error" : "warning");
        j.key("file");
        if (m.file.empty())
            j.null();
        else
            j.value(m.file);
        j.key("line").value(m.line).key("text").value(m.text).end_object();
    }
    j.end_array();
}

std::string dump_doll_json(const Doll& d, const OpenResult& r) {
    JsonWriter j;
    j.begin_object();
    dump_doll_members(j, d, r);
    j.end_object();
    return j.text();
}

} // namespace tolven::cli
