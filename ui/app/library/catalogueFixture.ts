// A small catalogue for the library's tests: two vendors that share a scale, one vendor over two
// scales, series and pieces without series, and a piece without a scale.
import type { CataloguePiece } from '../../state/catalogueSearch';

const piece = (id: number, vendor: string, series: string | null, scale: string | null, reference: string, label: string, track_type = 'Fixed'): CataloguePiece => ({
  id,
  vendor,
  series,
  scale,
  reference,
  label,
  track_type,
});

export const PIECES: CataloguePiece[] = [
  piece(1, 'Maerklin', 'C Track', 'HO', '24188', 'Straight 188 mm'),
  piece(2, 'Maerklin', 'C Track', 'HO', '24130', 'Curve R1 30°'),
  piece(3, 'Maerklin', 'C Track', 'HO', '24611', 'Turnout left', 'Turnout'),
  piece(4, 'Maerklin', 'K Track', 'HO', '2200', 'Straight 180 mm'),
  piece(5, 'Maerklin', 'Mini-Club', 'Z', '8500', 'Straight 110 mm'),
  piece(6, 'Fleischmann', 'Profi', 'HO', '6101', 'Straight 200 mm'),
  piece(7, 'Peco', 'Streamline', 'N', 'SL-E391F', 'Déviation gauche', 'Turnout'),
  piece(8, 'Peco', null, 'N', 'SL-300', 'Flexible track', 'Flexible'),
  piece(9, 'Generic', null, null, 'FLEX-1', 'Flex', 'Flexible'),
  piece(10, 'Maerklin', 'C Track', 'HO', '2417', 'Straight 77.5 mm'),
];

export const DEFINITIONS: Record<string, CataloguePiece> = Object.fromEntries(PIECES.map((p) => [String(p.id), p]));
