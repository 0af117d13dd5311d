// The radius field of the suggestion bar: a radius typed for the flexible track just laid bends
// it from its fixed end, 150 ms after the last key; Enter lays the next piece at its end, Escape
// ends the shaping. All the requests of one edit make one undo step.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { lengthUnit } from '../../state/units';
import type { FlexNode, PlacedTrack, ViewCatalogue } from '../geometry';
import type { Connection } from '../placement/snapping';
import { fixedEnd, reversedNodes } from './flexEnds';
import { afterRequest, commitFlag, parsePositive, toMm, type DisplayUnit, type PendingEdit } from './radiusField';
import { shapeToRadius, type ShapeProblem, type Side } from './radiusShape';

const TYPING_DELAY_MS = 150;

interface Props {
  trackId: number;
  anchorPort: number | null;
  onFinish: () => void;
  onLayNext: (track: number, path: FlexNode[]) => void;
}

export function FlexRadiusField({ trackId, anchorPort, onFinish, onLayNext }: Props) {
  const { t } = useTranslation();
  const tracksTable = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const connections = useMirror((m) => m.infra.connections) as unknown as Connection[] | undefined;
  const definitions = useMirror((m) => m.infra.definitions);
  const paths = useMirror((m) => m.infra.paths);
  const ports = useMirror((m) => m.infra.ports);
  const unit: DisplayUnit = lengthUnit(useEditState((s) => s.projectMetadata?.unit));
  const catalogue = useMemo(() => ({ definitions, paths, ports }) as unknown as ViewCatalogue, [definitions, paths, ports]);
  const [text, setText] = useState('');
  const [side, setSide] = useState<Side>('left');
  const [problem, setProblem] = useState<ShapeProblem | null>(null);
  const pending = useRef<PendingEdit<FlexNode[]> | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The shape the back end was last asked for: the next piece waits until the mirror shows it. */
  const sentPath = useRef<FlexNode[] | null>(null);
  const latest = useRef({ tracksTable, connections, catalogue });
  latest.current = { tracksTable, connections, catalogue };

  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const track = tracksTable[String(trackId)];
  const definition = track ? catalogue.definitions?.[String(track.definition)] : undefined;
  const end = track && definition ? fixedEnd(track, definition.ports ?? [], connections ?? [], Object.values(tracksTable), catalogue, anchorPort) : null;

  /** Bends the track to the radius; resolves with whether the back end took it. */
  const apply = async (radiusText: string, turn: Side): Promise<boolean> => {
    const { tracksTable: table, connections: links, catalogue: cat } = latest.current;
    const current = table[String(trackId)];
    const def = current ? cat.definitions?.[String(current.definition)] : undefined;
    const value = parsePositive(radiusText);
    if (!current || !def || value === null) {
      setProblem(null);
      return false;
    }
    const fixed = fixedEnd(current, def.ports ?? [], links ?? [], Object.values(table), cat, anchorPort);
    const length = cat.paths?.[`${def.id}_${def.paths?.[0]}`]?.length ?? current.flexible_data?.length ?? 1000;
    if (!fixed || fixed.bothEndsFixed) return false;
    // Built from the fixed end outwards: seen from the last node, left and right swap.
    const way: Side = fixed.reversed ? (turn === 'left' ? 'right' : 'left') : turn;
    const shaped = shapeToRadius({ start: fixed.start, heading: fixed.heading, radius: toMm(value, unit), side: way, extent: null, length });
    if ('problem' in shaped) {
      setProblem(shaped.problem);
      return false;
    }
    setProblem(null);
    const nodes = fixed.reversed ? reversedNodes(shaped.nodes) : shaped.nodes;
    pending.current ??= { path: current.flexible_data?.path ?? [], committed: false };
    const edit = pending.current;
    try {
      await invoke('update_flexible_track_path', { id: trackId, path: nodes, commit: commitFlag(edit) });
      sentPath.current = nodes;
      if (pending.current === edit) pending.current = afterRequest(edit, true);
      return true;
    } catch (failure) {
      console.error('Failed to shape the flexible track:', failure);
      return false;
    }
  };

  const onChange = (value: string) => {
    setText(value);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => void apply(value, side), TYPING_DELAY_MS);
  };

  const finishEdit = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    pending.current = null;
  };

  const onKeyDown = async (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (!event.metaKey && !event.ctrlKey) event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      if (timer.current) clearTimeout(timer.current);
      if (parsePositive(text) !== null) await apply(text, side);
      finishEdit();
      const path = sentPath.current ?? latest.current.tracksTable[String(trackId)]?.flexible_data?.path ?? [];
      (event.target as HTMLInputElement).blur();
      onLayNext(trackId, path);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      finishEdit();
      (event.target as HTMLInputElement).blur();
      onFinish();
    }
  };

  const both = end?.bothEndsFixed ?? false;
  const title = both
    ? t('track.flex_radius.both_ends_fixed')
    : problem === 'too_small'
      ? t('track.flex_radius.too_small')
      : t('track.flex_radius.radius_title_bar');
  return (
    <span className={`flex-radius-bar${both ? ' is-disabled' : ''}`} data-flex-radius-bar="" role="group" aria-label={t('track.flex_radius.title')}>
      <span>R</span>
      <input
        className="flex-radius-input"
        data-flex-radius-input=""
        placeholder={t('track.flex_radius.free')}
        size={Math.max(4, t('track.flex_radius.free').length, text.length) + 1}
        disabled={both}
        value={text}
        title={title}
        {...(problem === 'too_small' ? { 'data-too-small': '' } : {})}
        {...(problem === 'too_long' ? { 'data-too-long': '' } : {})}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => void onKeyDown(event)}
        onBlur={() => {
          if (timer.current) {
            clearTimeout(timer.current);
            void apply(text, side);
          }
          pending.current = null;
        }}
      />
      <span>{unit}</span>
      {(['left', 'right'] as const).map((way) => (
        <button
          key={way}
          type="button"
          className={`flex-radius-side${side === way ? ' active' : ''}`}
          disabled={both}
          title={t(`track.flex_radius.${way}`)}
          aria-label={t(`track.flex_radius.${way}`)}
          aria-pressed={side === way}
          onClick={() => {
            setSide(way);
            if (parsePositive(text) !== null) void apply(text, way);
          }}
        >
          {way === 'left' ? '↰' : '↱'}
        </button>
      ))}
    </span>
  );
}
