"""Prints what canmatrix reads from a DBC file, one sorted line per fact, so that two
files can be compared as text: messages, signals, comments, attributes, value tables,
nodes and environment variables."""
import sys

import canmatrix.formats


def text(value):
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, dict):
        return "{" + ", ".join("%s: %s" % (text(k), text(v)) for k, v in sorted(value.items(), key=lambda kv: str(kv[0]))) + "}"
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(text(v) for v in value) + "]"
    return str(value)


def number(value):
    return repr(float(value))


def main(path, encoding):
    db = canmatrix.formats.loadp_flat(path, dbcImportEncoding=encoding, dbcImportCommentEncoding=encoding)
    facts = ["network attributes " + text(db.attributes), "value tables " + text(db.value_tables)]
    for ecu in db.ecus:
        facts.append("node %s comment=%r attributes=%s" % (ecu.name, ecu.comment, text(ecu.attributes)))
    for name, env in db.env_vars.items():
        facts.append("environment variable %s %s" % (name, text(env)))
    for kind, defines in (("frame", db.frame_defines), ("signal", db.signal_defines), ("node", db.ecu_defines),
                          ("network", db.global_defines), ("environment", db.env_defines)):
        for name, define in defines.items():
            facts.append("%s attribute %s %s default=%s" % (kind, name, define.definition, define.defaultValue))
    for frame in db.frames:
        facts.append("message %x extended=%s name=%s size=%s transmitters=%s comment=%r attributes=%s" % (
            frame.arbitration_id.id, frame.arbitration_id.extended, frame.name, frame.size,
            text(sorted(frame.transmitters)), frame.comment, text(frame.attributes)))
        for s in frame.signals:
            facts.append("signal %x %s start=%s size=%s little=%s signed=%s float=%s factor=%s offset=%s min=%s max=%s "
                         "unit=%r receivers=%s comment=%r attributes=%s values=%s multiplex=%s mux_val=%s muxer=%s "
                         "ranges=%s" % (
                frame.arbitration_id.id, s.name, s.start_bit, s.size, s.is_little_endian, s.is_signed, s.is_float,
                number(s.factor), number(s.offset), number(s.min), number(s.max), s.unit, text(sorted(s.receivers)),
                s.comment, text(s.attributes), text(s.values), s.multiplex, s.mux_val, s.muxer_for_signal,
                text(s.mux_val_grp)))
    for fact in sorted(facts):
        print(fact)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
